// Draws every slide of a deck as SVG into a folder (slide-1.svg, …) and times the drawing of
// each slide after the deck's model is loaded, as the page's original view asks for them.
// bench/slides_fidelity.py runs it beside LibreOffice's export of the same slides.
//
//   slides_draw DECK.pptx OUT_DIR
//
// Prints one line per slide: "slide <n> <milliseconds>" (or "slide <n> failed"), after a line
// "model <milliseconds>".
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/slides/presentation_model.h"
#include "core/slides/render_slide.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: slides_draw DECK.pptx OUT_DIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>());
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  const auto loadStart = Clock::now();
  auto model = quillo::slides::PresentationModel::load(bytes);
  if (!model) {
    std::fprintf(stderr, "not a deck: %s\n", model.error().c_str());
    return 1;
  }
  std::printf("model %.2f\n", ms(Clock::now() - loadStart));
  for (std::size_t i = 0; i < (*model)->slideCount(); ++i) {
    const auto start = Clock::now();
    auto drawing = quillo::slides::renderSlide(**model, i);
    const double took = ms(Clock::now() - start);
    if (!drawing) {
      std::printf("slide %zu failed\n", i + 1);
      continue;
    }
    std::ofstream out(std::string(argv[2]) + "/slide-" + std::to_string(i + 1) + ".svg",
                      std::ios::binary);
    out << drawing->svg;
    std::printf("slide %zu %.2f\n", i + 1, took);
  }
  return 0;
}
