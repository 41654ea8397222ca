#pragma once

#include <string>

namespace tovals {

// Settings compiled into the host; there are no configuration files.
struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // also names the per-user data folder
  std::string publisher;
  std::string description;
  std::string entry_document;
  std::string window_label;
  int window_width = 0;
  int window_height = 0;
  std::string url_scheme;      // the page is served as <scheme>://app/<entry_document>
  std::string dev_server_url;  // developer builds only
  int remote_debugging_port = 0;  // 0 = off
};

const AppConfig& app_config();

}  // namespace tovals
