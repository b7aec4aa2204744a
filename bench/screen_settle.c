// Watches the whole X screen and reports when a program's picture was complete: polls the root
// window, keeps every distinct picture, and once the screen has stayed the same for the settle
// time it prints the seconds from its own start to the first picture that differs from the
// final one in at most 0.1 % of its pixels ("visually complete": fading scrollbars, a caret or
// a focus ring finishing later do not count), and to the last change.
// Used to time "files given → comparison on screen" for programs that have no other signal.
//   screen_settle <settle seconds> <timeout seconds> [minimum pictures]
// The minimum number of distinct pictures (default 2) keeps a timing from ending before the
// watched program drew anything; 1 merely waits for a quiet screen.
// Exit 0 with "<complete seconds> <last change seconds> <pictures>"; 1 when the timeout passed.
// With SCREEN_SETTLE_DUMP=<folder> every distinct picture is also written there as
// <index>-<milliseconds>.ppm, to see what a program showed on its way to the final picture.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxPictures = 400 };

typedef struct {
  double at;
  uint32_t* pixels;
} Picture;

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// The picture as 32-bit pixels, row after row (the server's row padding removed).
static uint32_t* grab(Display* display, Window root, int width, int height) {
  XImage* image =
      XGetImage(display, root, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  if (image == NULL) return NULL;
  uint32_t* pixels = malloc((size_t)width * (size_t)height * sizeof *pixels);
  if (pixels != NULL) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels[(size_t)y * (size_t)width + (size_t)x] = (uint32_t)XGetPixel(image, x, y);
  }
  XDestroyImage(image);
  return pixels;
}

static void dump(const char* folder, const Picture* pictures, int count, double start, int width,
                 int height) {
  for (int i = 0; i < count; ++i) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%03d-%05.0f.ppm", folder, i, (pictures[i].at - start) * 1000);
    FILE* file = fopen(path, "wb");
    if (file == NULL) {
      fprintf(stderr, "screen_settle: cannot write %s\n", path);
      return;
    }
    fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (size_t p = 0; p < (size_t)width * (size_t)height; ++p) {
      const uint32_t pixel = pictures[i].pixels[p];
      const unsigned char rgb[3] = {(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8),
                                    (unsigned char)pixel};
      fwrite(rgb, 1, 3, file);
    }
    fclose(file);
  }
}

static size_t differing(const uint32_t* a, const uint32_t* b, size_t count) {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) n += a[i] != b[i];
  return n;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: screen_settle <settle seconds> <timeout seconds> [minimum pictures]\n");
    return 2;
  }
  const double settle = atof(argv[1]), timeout = atof(argv[2]);
  const int minimum = argc == 4 ? atoi(argv[3]) : 2;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "screen_settle: no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  const int width = attributes.width, height = attributes.height;
  const size_t count = (size_t)width * (size_t)height;

  static Picture pictures[kMaxPictures];
  int pictureCount = 0;
  const double start = now();
  for (;;) {
    uint32_t* pixels = grab(display, root, width, height);
    const double at = now();
    if (pixels != NULL) {
      Picture* last = pictureCount > 0 ? &pictures[pictureCount - 1] : NULL;
      if (last != NULL && memcmp(last->pixels, pixels, count * sizeof *pixels) == 0) {
        free(pixels);
      } else if (pictureCount < kMaxPictures) {
        pictures[pictureCount++] = (Picture){at, pixels};
      } else {
        fprintf(stderr, "screen_settle: the screen never stops changing\n");
        return 1;
      }
    }
    const Picture* last = pictureCount > 0 ? &pictures[pictureCount - 1] : NULL;
    if (last != NULL && pictureCount >= minimum && at - last->at >= settle) {
      int complete = pictureCount - 1;
      while (complete > 0 &&
             differing(pictures[complete - 1].pixels, last->pixels, count) * 1000 <= count)
        --complete;
      printf("%.3f %.3f %d\n", pictures[complete].at - start, last->at - start, pictureCount);
      const char* folder = getenv("SCREEN_SETTLE_DUMP");
      if (folder != NULL && *folder != '\0')
        dump(folder, pictures, pictureCount, start, width, height);
      return 0;
    }
    if (at - start > timeout) return 1;
    struct timespec pause = {0, 50 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
}
