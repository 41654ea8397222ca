# Two entry points for people (run, test) and one for both (build). The real steps live in scripts/.
SHELL := /bin/bash
.DEFAULT_GOAL := build
.PHONY: setup build run test bench install package clean
PREFIX ?= /usr/local

setup:
	scripts/setup

build: setup
	scripts/build

# Only what the window needs: no engine tests or tools.
run: setup
	scripts/build --app-only
	build/bin/orva-tovals

# PREFIX and DESTDIR as usual: make install PREFIX=/usr DESTDIR=/tmp/stage
install: build
	DESTDIR="$(DESTDIR)" cmake --install build/host --prefix "$(PREFIX)"

# A Debian package in build/host/package/.
package: build
	cd build/host && cpack -G DEB

test: build
	scripts/test

bench: build
	scripts/bench-startup

clean:
	rm -rf build
