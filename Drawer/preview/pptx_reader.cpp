/*
 * Reads the text shapes of a presentation's first slide by scanning its XML for tags, then places
 * their lines in a bitmap of a given width. ReadPptxModel finds the slide through the
 * presentation's relationships and fills a SlideModel, which LayoutSlideSketch later turns into
 * pixel boxes without touching the package. Limits on shapes, paragraphs and characters bound the
 * result for large slides.
 */
#include "Drawer/preview/pptx_reader.h"

#include <algorithm>
#include <cmath>

#include "Drawer/preview/xml_scan.h"
#include "Drawer/search/document_text.h"
#include "Drawer/search/work_stop.h"
#include "Drawer/search/zip_reader.h"
#include "common/utf.h"
#include "common/work_count.h"

namespace {

const size_t kShapes = 40;
const size_t kParagraphs = 16;
const size_t kParagraphChars = 400;
const double kEmuMax = 1e12;

// Reads from the first matching tag; a missing tag gives 0, which the layout takes as "no size"
// for cx and cy.
double EmuAttribute(std::string_view xml, std::string_view open, std::string_view name) {
  size_t at = xml.find(open);
  if (at == std::string_view::npos) return 0;
  return XmlNumberAttribute(XmlTagAt(xml, at), name, 0, -kEmuMax, kEmuMax);
}

}  // namespace

void ReadSlideSize(std::string_view presentation, SlideModel& model) {
  // The space at the end of the search text requires attributes and keeps longer tag names from
  // matching.
  size_t at = presentation.find("<p:sldSz ");
  if (at == std::string_view::npos) return;
  std::string_view tag = XmlTagAt(presentation, at);
  double cx = XmlNumberAttribute(tag, "cx", 0, -kEmuMax, kEmuMax);
  // An unusable width leaves both default dimensions in place, so width and height stay a pair.
  if (cx < 1) return;
  model.width = cx;
  model.height = XmlNumberAttribute(tag, "cy", 0, -kEmuMax, kEmuMax);
}

void ParseSlideShapes(std::string_view slide, SlideModel& model) {
  XmlElement sp;
  size_t pos = 0;
  // The limit counts shapes kept; those without text are scanned but use up no place.
  while (model.shapes.size() < kShapes && !WorkStopped() &&
         FindElement(slide, pos, "<p:sp>", "<p:sp ", "</p:sp>", false, sp)) {
    pos = sp.next;
    std::string_view xml = sp.content;
    CountWork(1 + xml.size() / 8);
    SlideShape shape;
    shape.x = EmuAttribute(xml, "<a:off ", "x");
    shape.y = EmuAttribute(xml, "<a:off ", "y");
    shape.cx = EmuAttribute(xml, "<a:ext ", "cx");
    shape.cy = EmuAttribute(xml, "<a:ext ", "cy");
    shape.title = xml.find("type=\"title\"") != std::string_view::npos ||
                  xml.find("type=\"ctrTitle\"") != std::string_view::npos;
    XmlElement p;
    size_t ppos = 0;
    while (shape.paragraphs.size() < kParagraphs && FindElement(xml, ppos, "<a:p>", "<a:p ", "</a:p>", false, p)) {
      ppos = p.next;
      CountWork(1);
      SlideParagraph para;
      size_t at = p.content.find("<a:pPr ");
      if (at != std::string_view::npos) {
        std::string algn = GetXmlAttribute(XmlTagAt(p.content, at), "algn");
        // These numbers index LineFormats' array when the sketch is drawn.
        para.align = algn == "ctr" ? 2 : algn == "r" ? 1 : 0;
      }
      // The first run's size and weight stand for the whole paragraph.
      at = p.content.find("<a:rPr ");
      if (at != std::string_view::npos) {
        std::string_view tag = XmlTagAt(p.content, at);
        int64_t sz;
        // Sizes are hundredths of a point, so 1800 is 18 pt; zero, negative or unreadable values
        // leave the size unset.
        if (ParseXmlInteger(GetXmlAttribute(tag, "sz"), sz) && sz > 0) para.size = static_cast<int32_t>(std::min<int64_t>(sz, 400000));
        para.bold = tag.find(" b=\"1\"") != std::string_view::npos;
      }
      std::string text;
      XmlElement t;
      size_t tpos = 0;
      while (FindElement(p.content, tpos, "<a:t>", "<a:t ", "</a:t>", false, t)) {
        tpos = t.next;
        // A character of the first kParagraphChars takes at most 4 bytes.
        AppendDecodedEntities(t.content, kParagraphChars * 4 - text.size(), text);
        // Stopping here also keeps the unsigned subtraction above from wrapping on the next run.
        if (text.size() >= kParagraphChars * 4) break;
      }
      para.text = Utf8ToWide(text.data(), text.size());
      // The byte limit allows for 4-byte characters, so plain ASCII can reach 1600 characters and
      // is cut to 400 here.
      if (para.text.size() > kParagraphChars) para.text.resize(kParagraphChars);
      if (!para.text.empty()) shape.paragraphs.push_back(std::move(para));
    }
    if (!shape.paragraphs.empty()) model.shapes.push_back(std::move(shape));
  }
}

bool ReadPptxModel(ZipReader& zip, SlideModel& model) {
  std::string presentation;
  if (!zip.ReadEntry("ppt/presentation.xml", 4ull << 20, presentation)) return false;
  ReadSlideSize(presentation, model);
  // The usual name of the first slide serves when the presentation gives no relationship id.
  std::string part = "ppt/slides/slide1.xml";
  std::string_view pres(presentation);
  size_t at = pres.find("<p:sldId ");
  std::string id = at == std::string_view::npos ? std::string() : GetXmlAttribute(XmlTagAt(pres, at), "r:id");
  if (!id.empty()) {
    std::string rels;
    zip.ReadEntry("ppt/_rels/presentation.xml.rels", 4ull << 20, rels);
    RelationshipTarget(rels, id, "ppt/", part);
  }
  std::string slide;
  if (!zip.ReadEntry(part, 64ull << 20, slide)) return false;
  ParseSlideShapes(slide, model);
  return true;
}

bool LayoutSlideSketch(const SlideModel& model, int32_t W, int32_t heightLimit, int32_t& H,
                       std::vector<SlideTextLine>& lines) {
  lines.clear();
  H = 0;
  if (model.shapes.empty() || model.width < 1 || W < 24) return false;
  // Keeps the slide's proportions, rounded: the default 12192000 by 6858000 at W = 320 gives 180.
  double h = std::floor(model.height * W / model.width + 0.5);
  // Written as a negation so that NaN is refused too.
  if (!(h >= 24)) return false;
  // When heightLimit cuts the height, vertical positions below are scaled to H while horizontal
  // ones still follow the width, so the sketch is squeezed rather than cropped.
  H = static_cast<int32_t>(std::min<double>(heightLimit, h));
  if (H < 24) return false;
  const double k = W / model.width;
  // Pixels per point, from 914400 EMU to the inch and 72 points to the inch. The default slide is
  // 13.33 inches wide, so W = 320 gives 24 pixels an inch and p = 0.333; 40 pt becomes 13.3
  // pixels.
  const double p = W / (model.width / 914400.0) / 72.0;
  for (const SlideShape& shape : model.shapes) {
    double left, bw, top, bh;
    // A shape without a width of its own gets the middle 84% of the slide.
    if (shape.cx > 0) left = shape.x * k, bw = shape.cx * k;
    else left = 0.08 * W, bw = 0.84 * W;
    top = shape.y * H / model.height;
    bh = shape.cy > 0 ? shape.cy * H / model.height : 0.2 * H;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (left + bw > W) bw = W - left;
    if (top + bh > H) bh = H - top;
    // Also drops shapes lying wholly outside the slide, whose clipped size is zero or negative.
    if (bw < 30 || bh < 8) continue;
    double y = top + 4;
    for (const SlideParagraph& para : shape.paragraphs) {
      double size = para.size >= 1 ? p * para.size / 100.0 : p * (shape.title ? 40 : 18);
      double lineHeight;
      // Small text is raised to 9 pixels to stay legible: 18 pt at p = 0.333 would be 6. The line
      // height 12.6 is the same 1.4 times the size.
      if (size < 9) size = 9, lineHeight = 12.6;
      else size = std::min(64.0, size), lineHeight = 1.4 * size;
      // A paragraph takes one line; the first that overruns the shape by more than 2 pixels ends
      // it, along with the paragraphs after it.
      if (y + lineHeight > top + bh + 2) break;
      SlideTextLine line;
      line.text = para.text;
      line.left = static_cast<float>(left + 6);
      line.top = static_cast<float>(y);
      line.width = static_cast<float>(bw - 12);
      line.height = static_cast<float>(lineHeight);
      line.size = static_cast<float>(size);
      line.bold = para.bold || shape.title;
      line.align = para.align;
      lines.push_back(std::move(line));
      y += lineHeight;
    }
  }
  return true;
}
