// File: scheme_handler.h
//
// The app's own URI scheme, quillo://app/…, for every window's web view:
//   GET  /<file>            the embedded UI file, decompressed, with its content type
//   POST /invoke/<command>  a command of the table (core operations and host facilities
//                           alike): JSON body of named arguments; 200 with JSON or bytes, or
//                           400 with the message as a UTF-8 text body
// Requests that carry a foreign Origin are refused: cross-origin POSTs arrive without a preflight.
#pragma once

#include <webkit/webkit.h>

namespace quillo::host {

class Application;

void registerAppScheme(WebKitWebContext* context, Application& app);

}  // namespace quillo::host
