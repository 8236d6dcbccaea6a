// Presentation packages (.pptx/.pptm): the first slide's text shapes, and where their lines go in a
// sketch of the slide.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Drawer/search/zip_reader.h"

struct SlideParagraph {
  std::wstring text;  // at most 400 characters, never empty
  int32_t size = 0;   // hundredths of a point, 0 unset
  int32_t align = 0;  // 0 left, 1 right, 2 centred
  bool bold = false;
};

struct SlideShape {
  double x = 0, y = 0, cx = 0, cy = 0;  // EMU
  bool title = false;
  std::vector<SlideParagraph> paragraphs;
};

struct SlideModel {
  double width = 12192000, height = 6858000;  // EMU
  std::vector<SlideShape> shapes;
};

// Slide size from presentation.xml; the text shapes (at most 40) of one slide part.
void ReadSlideSize(std::string_view presentation, SlideModel& model);
void ParseSlideShapes(std::string_view slide, SlideModel& model);
// The opened package. False when it lacks the presentation or first slide part.
bool ReadPptxModel(ZipReader& zip, SlideModel& model);

struct SlideTextLine {
  std::wstring text;
  float left = 0, top = 0, width = 0, height = 0;  // layout box
  float size = 0;                                  // font pixels
  bool bold = false;
  int32_t align = 0;
};
// The bitmap height for width W within heightLimit, and every line drawn; false when nothing can be.
bool LayoutSlideSketch(const SlideModel& model, int32_t W, int32_t heightLimit, int32_t& H,
                       std::vector<SlideTextLine>& lines);
