// File: served_images.h
//
// Pictures the core made for a page (difference pictures, later rendered pages), served as
// files under an opaque id so that pixels never travel through JSON inside the app: a command
// answers the path `/image/<id>` and the page loads it as any picture. The app's scheme and
// quillo-bridge answer the same route from here.
//
// A picture version is served the same way — its own file as read, or for a big photo a
// smaller copy for display — so the page receives a small record and the web view decodes
// the picture from its path; so are the drawings made from a held version (a deck's slides as
// SVG), each under its own content type.
//
// Ids are 128 random bits: a path cannot be guessed from another, and knowing one gives only
// that picture. Pictures belong to the window that asked; closing it releases them, and a
// window keeps only its latest few (a page shows one difference picture at a time).
// Safe to use from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillo::dispatch {

inline constexpr const char* kImageRoutePrefix = "/image/";

// How many pictures one window keeps; the oldest goes first.
inline constexpr std::size_t kServedImagesPerWindow = 8;

struct ServedImage {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::string contentType;
};

// Keeps the picture for `owner` (a window label, empty where no window asks) and answers its
// path, `/image/<id>`.
std::string serveImage(std::vector<std::uint8_t> bytes, std::string contentType,
                       const std::string& owner);

// Keeps the file of the picture version `versionId`, read by `owner`, for as long as the
// version is held (outside the window's latest few) and answers its path. Serving a version
// again replaces its earlier path.
std::string serveVersionImage(const std::string& versionId,
                              std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                              std::string contentType, const std::string& owner);

// Keeps a picture drawn from the held version `versionId` (a slide, named by `key`) for as long
// as the version is held, and answers its path. The same bytes served again under the same key
// keep their path, so the page's cache holds; other bytes replace the earlier path.
std::string serveVersionDrawing(const std::string& versionId, const std::string& key,
                                std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                std::string contentType, const std::string& owner);

// Drops the files of the versions `versionIds` and their drawings (unknown ids are ignored).
void releaseVersionImages(const std::vector<std::string>& versionIds);

// The picture at a request path, or nothing for an unknown or released id (and for any path
// outside the route).
std::optional<ServedImage> servedImage(const std::string& path);

// Drops every picture of the window `owner`, its versions' files included.
void releaseWindowImages(const std::string& owner);

}  // namespace quillo::dispatch
