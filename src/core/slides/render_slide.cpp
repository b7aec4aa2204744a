// Drawing a slide: colours and fonts from the theme through the master's colour map, the
// background, then the shape trees of master, layout and slide in z-order. Each shape's
// position, geometry, fill, line and text styles are taken from the first of the slide shape,
// the layout placeholder and the master placeholder it matches that has them.
#include "core/slides/render_slide.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/ooxml/ooxml_package.h"
#include "core/slides/render_context.h"
#include "core/slides/render_geometry.h"

namespace quillo::slides {
namespace {

// A layout or master placeholder: its type and idx attributes as raw text and the shape carrying
// them; matching compares these strings exactly.
struct Placeholder {
  std::string type;  // as written; empty when the element gives none
  std::string index;
  pugi::xml_node shape;
};

using Placeholders = std::vector<Placeholder>;

// Only the first non-visual properties element of the four shape kinds is looked at; the result is
// its ph element or an empty node for a shape that is not a placeholder.
pugi::xml_node placeholderOf(const pugi::xml_node& shape) {
  for (const auto& properties : shape.children()) {
    const std::string_view name = ooxml::localName(properties);
    if (name == "nvSpPr" || name == "nvPicPr" || name == "nvGraphicFramePr" || name == "nvCxnSpPr")
      return ooxml::firstChild(ooxml::firstChild(properties, "nvPr"), "ph");
  }
  return {};
}

// The first child whose local name starts with "nv" gives the cNvPr element, read here for its
// hidden flag.
pugi::xml_node nonVisual(const pugi::xml_node& shape) {
  for (const auto& properties : shape.children()) {
    if (ooxml::localName(properties).starts_with("nv"))
      return ooxml::firstChild(properties, "cNvPr");
  }
  return {};
}

pugi::xml_node shapeTree(const Part* part) {
  return part == nullptr ? pugi::xml_node()
                         : ooxml::firstChild(ooxml::firstChild(part->root(), "cSld"), "spTree");
}

// Only top-level members of the shape tree are collected, so placeholders inside groups never take
// part in matching.
Placeholders placeholdersOf(const Part* part) {
  Placeholders out;
  for (const auto& shape : shapeTree(part).children()) {
    if (auto ph = placeholderOf(shape))
      out.push_back({ph.attribute("type").value(), ph.attribute("idx").value(), shape});
  }
  return out;
}

// The master's placeholder kinds: every body-like placeholder takes the master's body.
std::string masterKind(std::string_view type) {
  // Both title types share the master's title; other types pass through unchanged, so they match
  // only a master placeholder of that same type.
  if (type == "ctrTitle" || type == "title") return "title";
  if (type.empty() || type == "obj" || type == "body" || type == "subTitle" || type == "tbl" ||
      type == "chart" || type == "pic" || type == "media" || type == "clipArt" || type == "dgm")
    return "body";
  return std::string(type);
}

// Tries in order: the same idx, then the same non-empty type, then the same master kind but only
// when the slide's type is empty, obj or body. A subTitle without idx and without a layout
// subTitle therefore finds nothing.
pugi::xml_node matchLayout(const Placeholders& layout, const pugi::xml_node& ph) {
  const std::string_view index = ph.attribute("idx").value();
  const std::string_view type = ph.attribute("type").value();
  if (!index.empty()) {
    for (const auto& candidate : layout)
      if (candidate.index == index) return candidate.shape;
  }
  for (const auto& candidate : layout)
    if (!type.empty() && candidate.type == type) return candidate.shape;
  for (const auto& candidate : layout)
    if (masterKind(candidate.type) == masterKind(type) &&
        (type.empty() || type == "obj" || type == "body"))
      return candidate.shape;
  return {};
}

// The first master placeholder of the same kind wins, so an empty type and "body" both find the
// master's body placeholder.
pugi::xml_node matchMaster(const Placeholders& master, std::string_view type) {
  const std::string kind = masterKind(type);
  for (const auto& candidate : master)
    if (masterKind(candidate.type) == kind) return candidate.shape;
  return {};
}

// Shapes and groups keep their properties under different names; the first of either is returned.
pugi::xml_node spPr(const pugi::xml_node& shape) {
  for (const auto& element : shape.children()) {
    const std::string_view name = ooxml::localName(element);
    if (name == "spPr" || name == "grpSpPr") return element;
  }
  return {};
}

// Holds the layout and master placeholder lists, read once per slide, and walks shape trees,
// appending drawn shapes to the SVG body and their definitions to defs.
struct Drawer {
  RenderContext& context;
  Placeholders layoutPlaceholders;
  Placeholders masterPlaceholders;

  // Offsets are scaled then moved by the frame: with ox 100 and sx 0.5, an x of 40 gives 120.
  // Negative extents become 0, and rotation in 60000ths of a degree is reduced modulo 360, keeping
  // its sign.
  Box boxOf(const pugi::xml_node& xfrm, const Frame& frame) const {
    const pugi::xml_node off = ooxml::firstChild(xfrm, "off"), ext = ooxml::firstChild(xfrm, "ext");
    Box box;
    box.x = frame.ox + off.attribute("x").as_double() * frame.sx;
    box.y = frame.oy + off.attribute("y").as_double() * frame.sy;
    box.w = std::max(0.0, ext.attribute("cx").as_double() * frame.sx);
    box.h = std::max(0.0, ext.attribute("cy").as_double() * frame.sy);
    box.rotation = std::fmod(xfrm.attribute("rot").as_double() / 60000.0, 360.0);
    box.flipH = xfrm.attribute("flipH").as_bool();
    box.flipV = xfrm.attribute("flipV").as_bool();
    return box;
  }

  // Huge or malformed values can overflow to infinity or NaN; such a box is dropped rather than
  // written into the SVG.
  static bool finite(const Box& box) {
    return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.w) &&
           std::isfinite(box.h) && std::isfinite(box.rotation);
  }

  // The slide shape first, then its layout and master placeholders.
  std::vector<pugi::xml_node> chainOf(const pugi::xml_node& shape, bool slideLevel) const {
    // The slide shape comes first; a shape that is not a placeholder has a chain of one.
    std::vector<pugi::xml_node> chain{shape};
    const pugi::xml_node ph = placeholderOf(shape);
    if (!ph) return chain;
    pugi::xml_node layoutShape;
    // Layout matching is only for slide shapes, since layout and master placeholders are never
    // drawn themselves.
    if (slideLevel) {
      layoutShape = matchLayout(layoutPlaceholders, ph);
      if (layoutShape) chain.push_back(layoutShape);
    }
    std::string type = ph.attribute("type").value();
    // When the slide's ph gives no type, the matched layout placeholder's type is used, so a ph
    // with only an idx still finds the master's title or body.
    if (layoutShape && type.empty()) type = placeholderOf(layoutShape).attribute("type").value();
    if (auto masterShape = matchMaster(masterPlaceholders, type)) chain.push_back(masterShape);
    return chain;
  }

  TextInheritance textInheritance(const std::vector<pugi::xml_node>& chain) const {
    TextInheritance out;
    const pugi::xml_node ph = placeholderOf(chain.front());
    // The master must be present; renderSlide refuses a slide without one before any drawing
    // starts.
    const pugi::xml_node styles = ooxml::firstChild(context.chain.master->root(), "txStyles");
    if (ph) {
      std::string type = ph.attribute("type").value();
      if (type.empty() && chain.size() > 1)
        type = placeholderOf(chain[1]).attribute("type").value();
      const std::string kind = masterKind(type);
      // The first entry is the master's text style for the placeholder's kind; a type matching
      // neither title nor body uses otherStyle.
      out.listStyles.push_back(ooxml::firstChild(styles, kind == "title"  ? "titleStyle"
                                                         : kind == "body" ? "bodyStyle"
                                                                          : "otherStyle"));
    } else {
      // A shape that is not a placeholder starts from the presentation's default text style, or
      // the master's otherStyle when there is none.
      pugi::xml_node base = context.model.defaultTextStyle();
      out.listStyles.push_back(base ? base : ooxml::firstChild(styles, "otherStyle"));
    }
    // Master placeholder, then layout placeholder: the later one wins.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      // The slide shape is always first, so this stops after the layout and master levels; missing
      // lstStyle or bodyPr elements are pushed as empty nodes.
      if (*it == chain.front()) break;
      const pugi::xml_node body = ooxml::firstChild(*it, "txBody");
      out.listStyles.push_back(ooxml::firstChild(body, "lstStyle"));
      out.bodyProperties.push_back(ooxml::firstChild(body, "bodyPr"));
    }
    for (const auto& shape : chain) {
      // The first level with a style element decides, even when that style has no fontRef.
      if (auto style = ooxml::firstChild(shape, "style")) {
        out.fontReference = ooxml::firstChild(style, "fontRef");
        break;
      }
    }
    return out;
  }

  // The shape's fill attributes. Each level of the placeholder chain is asked in turn, the slide's
  // shape first: its own fill, else its style's fill reference. A shape styled on the slide keeps
  // its style's fill even where the master's placeholder says "no fill".
  std::string fillOf(const std::vector<pugi::xml_node>& chain, const pugi::xml_node& groupFill,
                     const Box& box, pugi::xml_node& pictureFill) {
    for (const auto& shape : chain) {
      pugi::xml_node fill = fillElement(spPr(shape));
      // grpFill takes the enclosing group's fill; when that is empty too, this level's style
      // reference is tried next, then the following level.
      if (fill && ooxml::localName(fill) == "grpFill") fill = groupFill;
      if (fill) {
        // A picture fill is handed back to the caller, which draws it clipped to the outline.
        if (ooxml::localName(fill) == "blipFill") pictureFill = fill;
        return fillAttributes(context, fill, box);
      }
      const pugi::xml_node reference =
          ooxml::firstChild(ooxml::firstChild(shape, "style"), "fillRef");
      if (!reference) continue;
      const int index = reference.attribute("idx").as_int();
      // A fill reference of idx 0 or less means no fill and ends the search, without asking later
      // levels.
      if (index <= 0) return " fill=\"none\"";
      const pugi::xml_node themed = themeStyle(context, "fillStyleLst", index);
      // The reference's colour is held in context only while the theme fill is resolved and
      // cleared right after, so it does not reach later shapes.
      context.colors.placeholder = colorIn(reference, context.colors);
      std::string out = fillAttributes(context, themed, box);
      context.colors.placeholder.reset();
      return out;
    }
    return " fill=\"none\"";
  }

  // The shape's line: its style's theme line with the shape's own line properties over it.
  // As for the fill, the chain's levels are asked in turn: the first level with a line of its
  // own or a style's line reference decides.
  std::string strokeOf(const std::vector<pugi::xml_node>& chain) {
    pugi::xml_node own;
    pugi::xml_node reference;
    for (const auto& shape : chain) {
      own = ooxml::firstChild(spPr(shape), "ln");
      reference = ooxml::firstChild(ooxml::firstChild(shape, "style"), "lnRef");
      // Own line and line reference are both taken from the same level, the first level having
      // either.
      if (own || reference) break;
    }
    const int index = reference.attribute("idx").as_int();
    const pugi::xml_node themed =
        index > 0 ? themeStyle(context, "lnStyleLst", index) : pugi::xml_node();
    // Without a theme line, from no reference or an idx of 0, the shape's own line is used alone,
    // and a missing one gives no stroke.
    if (!themed) return strokeAttributes(context, own);
    // The theme line is copied into the scratch document so merging never changes the theme
    // itself.
    pugi::xml_node merged = context.scratch->append_copy(themed);
    if (own) {
      // Attributes of the shape's line overwrite the theme line's, so a w of 25400 on the shape
      // replaces the theme's width.
      for (const auto& attribute : own.attributes()) {
        pugi::xml_attribute target = merged.attribute(attribute.name());
        if (!target) target = merged.append_attribute(attribute.name());
        target.set_value(attribute.value());
      }
      for (const auto& element : own.children()) {
        const std::string_view name = ooxml::localName(element);
        // A fill child removes whatever fill the theme line had, so a solidFill on the shape
        // replaces a theme gradFill rather than sitting beside it.
        const bool isFill = fillElement(own) == element;
        for (pugi::xml_node existing = merged.first_child(); existing;) {
          pugi::xml_node next = existing.next_sibling();
          if (ooxml::localName(existing) == name || (isFill && fillElement(merged) == existing))
            merged.remove_child(existing);
          existing = next;
        }
        merged.append_copy(element);
      }
    }
    context.colors.placeholder = colorIn(reference, context.colors);
    std::string out = strokeAttributes(context, merged);
    context.colors.placeholder.reset();
    return out;
  }

  void drawShape(const pugi::xml_node& shape, const Frame& frame, bool slideLevel,
                 const pugi::xml_node& groupFill, int depth) {
    // The count grows for every element visited, wrappers and skipped kinds included, so the limit
    // bounds the work on any slide.
    if (++context.shapes > kMaxShapesPerSlide) return;
    const std::string_view kind = ooxml::localName(shape);
    if (kind == "AlternateContent") {
      // The Fallback branch is preferred over Choice; its members are drawn with the same frame
      // and depth.
      pugi::xml_node branch = ooxml::firstChild(shape, "Fallback");
      if (!branch) branch = ooxml::firstChild(shape, "Choice");
      for (const auto& inner : branch.children())
        drawShape(inner, frame, slideLevel, groupFill, depth);
      return;
    }
    if (kind != "sp" && kind != "cxnSp" && kind != "pic" && kind != "grpSp" &&
        kind != "graphicFrame")
      return;
    if (nonVisual(shape).attribute("hidden").as_bool()) return;
    // The layout's and master's placeholders are only prompts: never drawn.
    if (!slideLevel && placeholderOf(shape)) return;

    if (kind == "grpSp") {
      drawGroup(shape, frame, slideLevel, groupFill, depth);
      return;
    }
    // A placeholder without its own position takes the layout's or master's; a graphic frame keeps
    // xfrm on the shape itself, not in spPr.
    const std::vector<pugi::xml_node> chain = chainOf(shape, slideLevel);
    pugi::xml_node xfrm;
    for (const auto& candidate : chain) {
      xfrm = kind == "graphicFrame" ? ooxml::firstChild(candidate, "xfrm")
                                    : ooxml::firstChild(spPr(candidate), "xfrm");
      if (xfrm) break;
    }
    if (!xfrm) return;
    const Box box = boxOf(xfrm, frame);
    if (!finite(box)) return;
    if (kind == "graphicFrame") {
      drawGraphicFrame(shape, box, depth);
      return;
    }
    if (kind == "pic") {
      // A picture's own blipFill is drawn directly, not through the fill chain; a line is drawn
      // over it only when the chain gives one.
      const pugi::xml_node blipFill = ooxml::firstChild(shape, "blipFill");
      drawPicture(context, ooxml::firstChild(blipFill, "blip"),
                  ooxml::firstChild(blipFill, "srcRect"), box);
      const std::string stroke = strokeOf(chain);
      if (stroke != " stroke=\"none\"") drawOutline(chain, box, " fill=\"none\"", stroke);
      return;
    }
    pugi::xml_node pictureFill;
    const std::string fill = fillOf(chain, groupFill, box, pictureFill);
    const std::string stroke = strokeOf(chain);
    // The picture fill is drawn before the outline so the line lies on top; the outline's fill is
    // then none.
    if (pictureFill) drawPictureFill(chain, pictureFill, box);
    drawOutline(chain, box, fill, stroke);
    if (kind == "sp") {
      // Text is never mirrored: flips are dropped and only the vertical one is turned into a half
      // rotation.
      Box textBox = box;
      textBox.flipH = textBox.flipV = false;
      // A vertically flipped shape shows its text turned half a turn.
      if (box.flipV) textBox.rotation = std::fmod(textBox.rotation + 180, 360.0);
      drawTextBody(context, ooxml::firstChild(shape, "txBody"), textInheritance(chain), textBox);
    }
  }

  static pugi::xml_node geometryOf(const std::vector<pugi::xml_node>& chain) {
    // The first level with a preset or custom geometry decides; an empty result gives a plain box.
    pugi::xml_node geometry;
    for (const auto& shape : chain) {
      const pugi::xml_node properties = spPr(shape);
      if ((geometry = ooxml::firstChild(properties, "prstGeom")) ||
          (geometry = ooxml::firstChild(properties, "custGeom")))
        break;
    }
    return geometry;
  }

  // A picture filling a shape shows only inside the shape's outline.
  void drawPictureFill(const std::vector<pugi::xml_node>& chain, const pugi::xml_node& pictureFill,
                       const Box& box) {
    // An open outline cannot clip, so a line's picture fill is clipped to the box instead.
    const Outline outline = shapeOutline(geometryOf(chain), box.w, box.h);
    const pugi::xml_node blip = ooxml::firstChild(pictureFill, "blip");
    if (!blip || context.part == nullptr) return;
    drawPicturePart(context, context.part->target(ooxml::prefixedAttribute(blip, "embed").value()),
                    blip, ooxml::firstChild(pictureFill, "srcRect"), box,
                    outline.open ? std::string() : outline.path);
  }

  void drawOutline(const std::vector<pugi::xml_node>& chain, const Box& box,
                   const std::string& fill, const std::string& stroke) {
    // A shape with neither fill nor line adds nothing, not even its geometry.
    if (fill == " fill=\"none\"" && stroke == " stroke=\"none\"") return;
    const pugi::xml_node geometry = geometryOf(chain);
    const Outline outline = shapeOutline(geometry, box.w, box.h);
    if (outline.path.empty()) return;
    std::string& out = context.svg.body();
    // Open outlines are never filled, whatever fill the chain gave.
    out += "<path d=\"" + outline.path + "\"" + (outline.open ? " fill=\"none\"" : fill) + stroke;
    // The outline is drawn in the box's own space, moved into place, turned and flipped.
    std::string transform = boxTransform(box, true);
    const std::string move = "translate(" + svgNumber(box.x) + " " + svgNumber(box.y) + ")";
    if (transform.empty()) {
      transform = " transform=\"" + move + "\"";
    } else {
      // The move goes before the closing quote, last in the list, so it acts first: the outline is
      // placed at the box, then flipped and rotated about the box centre that boxTransform
      // computed in slide coordinates.
      transform.insert(transform.size() - 1, " " + move);
    }
    out += transform + "/>";
  }

  void drawGroup(const pugi::xml_node& group, const Frame& frame, bool slideLevel,
                 const pugi::xml_node& groupFill, int depth) {
    // Groups deeper than the limit are skipped with all their members.
    if (depth >= kMaxDrawnGroupDepth) return;
    const pugi::xml_node properties = spPr(group);
    const pugi::xml_node xfrm = ooxml::firstChild(properties, "xfrm");
    const Box box = boxOf(xfrm, frame);
    if (!finite(box)) return;
    // Children are placed in the group's child space, mapped onto the group's box.
    const pugi::xml_node childOff = ooxml::firstChild(xfrm, "chOff"),
                         childExt = ooxml::firstChild(xfrm, "chExt");
    // Worked example: a group box at x 100 and 200 wide, with chOff x 1000 and chExt cx 400, gives
    // sx 0.5 and ox -400, so a member at 1000 lands at 100 and one at 1400 at 300.
    const double cw = childExt.attribute("cx").as_double(),
                 ch = childExt.attribute("cy").as_double();
    Frame inner;
    // A missing or zero child extent keeps the parent's scale instead of dividing by zero.
    inner.sx = cw > 0 ? box.w / cw : frame.sx;
    inner.sy = ch > 0 ? box.h / ch : frame.sy;
    inner.ox = box.x - childOff.attribute("x").as_double() * inner.sx;
    inner.oy = box.y - childOff.attribute("y").as_double() * inner.sy;
    // A group without a fill, or with grpFill, passes its parent group's fill on to its members.
    pugi::xml_node fill = fillElement(properties);
    if (!fill || ooxml::localName(fill) == "grpFill") fill = groupFill;
    const std::string transform = boxTransform(box, true);
    std::string& out = context.svg.body();
    // Rotation and flips are applied by a wrapping group, so members are placed in unrotated
    // coordinates and turn with it.
    if (!transform.empty()) out += "<g" + transform + ">";
    for (const auto& member : group.children())
      drawShape(member, inner, slideLevel, fill, depth + 1);
    if (!transform.empty()) context.svg.body() += "</g>";
  }

  void drawGraphicFrame(const pugi::xml_node& frameShape, const Box& box, int depth) {
    const pugi::xml_node data =
        ooxml::firstChild(ooxml::firstChild(frameShape, "graphic"), "graphicData");
    // Tables, then diagrams, then embedded objects are tried; any other graphic frame draws
    // nothing.
    if (auto table = ooxml::firstChild(data, "tbl")) {
      drawTable(context, table, box);
      return;
    }
    if (auto relIds = ooxml::firstChild(data, "relIds")) {
      drawDiagram(relIds, box, depth);
      return;
    }
    if (auto ole = oleObject(data)) drawOlePreview(ole, box);
  }

  // An embedded object's element: directly in the frame's data, or in one branch of an
  // alternate-content choice (the one carrying a picture when there is one).
  static pugi::xml_node oleObject(const pugi::xml_node& data) {
    // A direct oleObj wins; among alternate branches, the first one with a picture, else the first
    // oleObj found.
    if (auto ole = ooxml::firstChild(data, "oleObj")) return ole;
    pugi::xml_node found;
    const pugi::xml_node choices = ooxml::firstChild(data, "AlternateContent");
    for (const auto& branch : choices.children()) {
      const pugi::xml_node ole = ooxml::firstChild(branch, "oleObj");
      if (ole && ooxml::firstChild(ole, "pic")) return ole;
      if (!found) found = ole;
    }
    return found;
  }

  // An embedded object shows the picture saved with it: its own picture element, or for
  // objects saved the older way, the picture its shape in the slide's legacy drawing names.
  void drawOlePreview(const pugi::xml_node& ole, const Box& box) {
    if (const pugi::xml_node pic = ooxml::firstChild(ole, "pic")) {
      const pugi::xml_node blipFill = ooxml::firstChild(pic, "blipFill");
      drawPicture(context, ooxml::firstChild(blipFill, "blip"),
                  ooxml::firstChild(blipFill, "srcRect"), box);
      return;
    }
    const std::string_view shapeId = ole.attribute("spid").value();
    if (shapeId.empty() || context.part == nullptr) return;
    // Every legacy drawing related to the current part is searched; the first shape whose id
    // equals spid is drawn.
    for (const auto& [id, type] : context.part->types) {
      if (type != "vmlDrawing") continue;
      const Part* drawing = context.model.part(context.part->target(id));
      if (drawing == nullptr) continue;
      for (const auto& shape : drawing->root().children()) {
        if (ooxml::localName(shape) != "shape" || shape.attribute("id").value() != shapeId)
          continue;
        const pugi::xml_node image = ooxml::firstChild(shape, "imagedata");
        std::string_view relation = ooxml::prefixedAttribute(image, "relid").value();
        // The image's relation is read from relid, or from id when that is empty.
        if (relation.empty()) relation = ooxml::prefixedAttribute(image, "id").value();
        // The relation is resolved against the legacy drawing part, which owns it, not against the
        // slide.
        drawPicturePart(context, drawing->target(relation), {}, {}, box);
        return;
      }
    }
  }

  // SmartArt: the shapes its program saved as the diagram's drawing, placed in the frame.
  void drawDiagram(const pugi::xml_node& relIds, const Box& box, int depth) {
    const Part* slide = context.part;
    if (slide == nullptr) return;
    const Part* data =
        context.model.part(slide->target(ooxml::prefixedAttribute(relIds, "dm").value()));
    if (data == nullptr) return;
    std::string drawingId;
    // When several dataModelExt elements exist, the last one's relId is used; the id is resolved
    // against the slide, not the data part.
    for (const auto& element : data->root().select_nodes(".//*[local-name()='dataModelExt']")) {
      drawingId = element.node().attribute("relId").value();
    }
    const Part* drawing = context.model.part(slide->target(drawingId));
    if (drawing == nullptr) return;
    // Only the origin is set, so the drawing's coordinates are offset into the frame without its
    // size being applied.
    Frame frame;
    frame.ox = box.x;
    frame.oy = box.y;
    const Part* saved = context.part;
    // The current part is swapped so picture relations inside the diagram resolve against its
    // drawing, then restored.
    context.part = drawing;
    for (const auto& shape : ooxml::firstChild(drawing->root(), "spTree").children())
      drawDiagramShape(shape, frame, depth + 1);
    context.part = saved;
  }

  void drawDiagramShape(const pugi::xml_node& shape, const Frame& frame, int depth) {
    if (++context.shapes > kMaxShapesPerSlide || depth >= kMaxDrawnGroupDepth) return;
    const std::string_view kind = ooxml::localName(shape);
    if (kind == "grpSp") {
      // Diagram groups are flattened: members keep the same frame and the group's own transform is
      // not applied.
      for (const auto& member : shape.children()) drawDiagramShape(member, frame, depth + 1);
      return;
    }
    if (kind != "sp") return;
    const std::vector<pugi::xml_node> chain{shape};
    const Box box = boxOf(ooxml::firstChild(spPr(shape), "xfrm"), frame);
    if (!finite(box)) return;
    pugi::xml_node pictureFill;
    const std::string fill = fillOf(chain, {}, box, pictureFill);
    const std::string stroke = strokeOf(chain);
    if (pictureFill) drawPictureFill(chain, pictureFill, box);
    drawOutline(chain, box, fill, stroke);
    // The text may have its own box (txXfrm) inside the shape.
    Box textBox = box;
    if (auto textXfrm = ooxml::firstChild(shape, "txXfrm")) textBox = boxOf(textXfrm, frame);
    if (!finite(textBox)) return;
    TextInheritance text;
    // Diagram text has no placeholder chain, so only the default text style and the shape's font
    // reference apply.
    text.listStyles.push_back(context.model.defaultTextStyle());
    text.fontReference = ooxml::firstChild(ooxml::firstChild(shape, "style"), "fontRef");
    drawTextBody(context, ooxml::firstChild(shape, "txBody"), text, textBox);
  }

  void drawTree(const Part* part, bool slideLevel) {
    // context.part is set before drawing so every relation in this tree resolves against this
    // part.
    context.part = part;
    const Frame top;
    for (const auto& shape : shapeTree(part).children()) drawShape(shape, top, slideLevel, {}, 0);
  }
};

// The background of the first of slide, layout and master that has one.
void drawBackground(RenderContext& context, double width, double height) {
  // Slide, then layout, then master: the first with a bg element decides, even when its fill is
  // none.
  for (const Part* part : {context.chain.slide, context.chain.layout, context.chain.master}) {
    if (part == nullptr) continue;
    const pugi::xml_node background =
        ooxml::firstChild(ooxml::firstChild(part->root(), "cSld"), "bg");
    if (!background) continue;
    const Box box{0, 0, width, height};
    std::string fill;
    pugi::xml_node fillNode;
    if (auto properties = ooxml::firstChild(background, "bgPr")) {
      fillNode = fillElement(properties);
      fill = fillAttributes(context, fillNode, box);
    } else if (auto reference = ooxml::firstChild(background, "bgRef")) {
      const int index = reference.attribute("idx").as_int();
      // Indexes from 1001 name the theme's background fills; 1–999 its shape fills.
      fillNode = index > 1000 ? themeStyle(context, "bgFillStyleLst", index - 1000)
                              : themeStyle(context, "fillStyleLst", index);
      context.colors.placeholder = colorIn(reference, context.colors);
      fill = fillAttributes(context, fillNode, box);
      context.colors.placeholder.reset();
    }
    // A picture background is drawn with context.part set to the part owning the background, so
    // its embed id resolves there.
    if (fillNode && ooxml::localName(fillNode) == "blipFill") {
      const Part* saved = context.part;
      context.part = part;
      drawPicture(context, ooxml::firstChild(fillNode, "blip"),
                  ooxml::firstChild(fillNode, "srcRect"), box);
      context.part = saved;
      return;
    }
    // A background with no fill leaves the white base showing and still stops the search.
    if (!fill.empty() && fill != " fill=\"none\"") {
      context.svg.body() += "<rect x=\"0\" y=\"0\" width=\"" + svgNumber(width) + "\" height=\"" +
                            svgNumber(height) + "\"" + fill + "/>";
    }
    return;
  }
}

ThemeFonts themeFonts(const Part* theme) {
  ThemeFonts fonts;
  // Without a theme every face is empty.
  if (theme == nullptr) return fonts;
  const pugi::xml_node scheme =
      ooxml::firstChild(ooxml::firstChild(theme->root(), "themeElements"), "fontScheme");
  const pugi::xml_node major = ooxml::firstChild(scheme, "majorFont"),
                       minor = ooxml::firstChild(scheme, "minorFont");
  fonts.majorLatin = ooxml::firstChild(major, "latin").attribute("typeface").value();
  fonts.majorEastAsian = ooxml::firstChild(major, "ea").attribute("typeface").value();
  fonts.minorLatin = ooxml::firstChild(minor, "latin").attribute("typeface").value();
  fonts.minorEastAsian = ooxml::firstChild(minor, "ea").attribute("typeface").value();
  // A theme naming no East-Asian face leaves Chinese text to the Simplified Chinese one.
  for (const auto& font : major.children()) {
    // The first typeface with the "Hans" script wins, and only while no East-Asian face was given.
    if (fonts.majorEastAsian.empty() &&
        std::string_view(font.attribute("script").value()) == "Hans")
      fonts.majorEastAsian = font.attribute("typeface").value();
  }
  for (const auto& font : minor.children()) {
    if (fonts.minorEastAsian.empty() &&
        std::string_view(font.attribute("script").value()) == "Hans")
      fonts.minorEastAsian = font.attribute("typeface").value();
  }
  return fonts;
}

bool showsMasterShapes(const Part* part) {
  // A missing part, a missing attribute and any value other than "0" all show the master's shapes.
  return part == nullptr || std::string_view(part->root().attribute("showMasterSp").value()) != "0";
}

}  // namespace

Result<SlideDrawing> renderSlide(const PresentationModel& model, std::size_t index) {
  const SlideChain* chain = model.slide(index);
  if (chain == nullptr || chain->master == nullptr) return fail("slide cannot be read");
  RenderContext context{model, *chain};
  if (chain->theme != nullptr) {
    // The colour scheme is read first, then the master's map, then layout and slide overrides, so
    // the slide's override is applied last.
    readColorScheme(chain->theme->root(), context.colors);
    context.formatScheme =
        ooxml::firstChild(ooxml::firstChild(chain->theme->root(), "themeElements"), "fmtScheme");
  } else {
    readColorScheme({}, context.colors);
  }
  context.fonts = themeFonts(chain->theme);
  applyColorMap(ooxml::firstChild(chain->master->root(), "clrMap"), context.colors);
  for (const Part* part : {chain->layout, chain->slide}) {
    if (part == nullptr) continue;
    if (auto map =
            ooxml::firstChild(ooxml::firstChild(part->root(), "clrMapOvr"), "overrideClrMapping"))
      applyColorMap(map, context.colors);
  }

  const double width = model.widthEmu() / kEmuPerPixel;
  const double height = model.heightEmu() / kEmuPerPixel;
  // A white base lies under every background, so a background with no fill shows white.
  context.svg.body() += "<rect x=\"0\" y=\"0\" width=\"" + svgNumber(width) + "\" height=\"" +
                        svgNumber(height) + "\" fill=\"#ffffff\"/>";
  drawBackground(context, width, height);

  Drawer drawer{context, placeholdersOf(chain->layout), placeholdersOf(chain->master)};
  // The master's shapes are left out when either slide or layout says so; the layout's only when
  // the slide does. Drawing master, layout, then slide gives their stacking order.
  if (showsMasterShapes(chain->slide) && showsMasterShapes(chain->layout))
    drawer.drawTree(chain->master, false);
  if (showsMasterShapes(chain->slide)) drawer.drawTree(chain->layout, false);
  drawer.drawTree(chain->slide, true);
  // Definitions and body collected along the way are joined into one document sized to the slide
  // in pixels.
  return SlideDrawing{context.svg.document(width, height), width, height};
}

}  // namespace quillo::slides
