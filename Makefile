# Two entry points for people (run, test) and one for both (build). The real steps live in scripts/.
SHELL := /bin/bash
.DEFAULT_GOAL := build
.PHONY: setup build run test bench clean

setup:
	scripts/setup

build: setup
	scripts/build

run: build
	build/bin/orva-tovals

test: build
	scripts/test

bench: build
	scripts/bench-startup

clean:
	rm -rf build
