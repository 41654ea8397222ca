#include "config.h"

namespace tovals {

const AppConfig& app_config() {
  static const AppConfig config{
      .product_name = "ORVA Tovals",
      .version = "1.3.0",
      .identifier = "com.orvahalvek.tovals",
      .publisher = "ORVA Halvek Studios",
      .description = "ORVA Tovals \u2014 local-first desktop spreadsheet",
      .entry_document = "index.html",
      .window_label = "main",
      .window_width = 1280,
      .window_height = 800,
      .url_scheme = "tovals",
      .dev_server_url = "http://localhost:5173",
      .remote_debugging_port = 0,
  };
  return config;
}

}  // namespace tovals
