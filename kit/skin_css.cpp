/*
 * Turns a skin's colours, metrics, fonts and image names into one GTK 3 style sheet. BuildSkinCss
 * hands a single Sheet to one helper after another; each looks values up through it and appends
 * rules to its text, which is moved out at the end. Optional images are tested first, and a
 * missing one becomes "none", a fallback image or a look made of colours. The order of rules
 * matters: where two selectors weigh the same, the later one wins, so state rules follow the plain
 * rule they change.
 */
#include "kit/skin_css.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "kit/font_families.h"
#include "kit/skin_vocabulary.h"

namespace kit {
namespace {

// Formatting by hand keeps the sheet the same under any LC_NUMERIC: GTK sets
// the user's locale, and a decimal comma would break every fractional value.
std::string Decimal(int thousandths) {
  // `thousandths` must not be negative, as the padding below counts on a fraction from 1 to 999.
  // 1500 gives "1.5" and 2000 gives "2".
  std::string text = std::to_string(thousandths / 1000);
  int fraction = thousandths % 1000;
  if (fraction == 0) return text;
  // Adding 1000 keeps the leading zeros: 50 becomes "1050", then "050", then "05", so 10050 reads
  // "10.05". The fraction is not 0 here, so stripping zeros always stops at a digit.
  std::string digits = std::to_string(1000 + fraction).substr(1);
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

// Collects the sheet's text and looks up skin values for it. It keeps references to the skin and
// the image base, so both must outlive it.
class Sheet {
 public:
  Sheet(const Skin& skin, const std::string& image_base) : skin_(skin), image_base_(image_base) {}

  // Writes one block, adding the indent and the semicolon to each entry. An entry may itself hold
  // several declarations joined by "; ", as those of ClientPlacement and Face do; it must not end
  // in a semicolon. An empty entry is left out.
  void Rule(std::string_view selectors, std::initializer_list<std::string> declarations) {
    text_.append(selectors).append(" {\n");
    for (const auto& declaration : declarations)
      if (!declaration.empty()) text_.append("  ").append(declaration).append(";\n");
    text_.append("}\n");
  }

  std::string Colour(std::string_view name) const { return CssColour(PaletteColour(skin_, name)); }
  std::string Px(std::string_view metric) const { return std::to_string(Metric(skin_, metric)) + "px"; }
  bool HasImage(std::string_view name) const { return FindImage(skin_, name) != nullptr; }
  // Has to give the same address as RegisterImages in skin_theme.cpp, which stores each image as
  // base + name + ".png". Whether the skin has the image is not checked here.
  std::string Url(std::string_view name) const {
    return "url(\"" + image_base_ + std::string(name) + ".png\")";
  }
  // The image if the skin has it, else the first of the fallbacks it has.
  std::string UrlOr(std::string_view name, std::string_view fallback) const {
    // The fallback is taken without a check, so the caller must know the skin has it; CheckBoxes
    // returns early when "check" is missing.
    return Url(HasImage(name) ? name : fallback);
  }
  std::string FontDeclarations(std::string_view name) const {
    // Three declarations in one string, which Rule accepts as a single entry.
    const FontSpec font = Font(skin_, name);
    return "font-family: " + CssFontFamilies(font.families) + "; font-size: " + CssPoints(font.size_tenths) +
           "; font-weight: " + std::to_string(font.weight);
  }
  const Skin& skin() const { return skin_; }
  // Moves the text out, so call it last.
  std::string Take() { return std::move(text_); }

 private:
  const Skin& skin_;
  const std::string& image_base_;
  std::string text_;
};

// Room for a button's border above and below its caption; see Buttons.
constexpr int kThickestButtonBorder = 4;

// A check box's mark and the gap before its caption take 16 pixels, as a
// 13-pixel mark and a 3-pixel gap do: the row's narrowest check boxes have
// no pixel more for their captions. A larger mark narrows the gap.
int CheckGap(int mark_size) { return std::clamp(16 - mark_size, 1, 3); }

std::string Decl(std::string_view property, const std::string& value) { return std::string(property) + ": " + value; }

// client.mode: 0 stretches the image over the client area, 1 tiles it, 2 runs
// it along the bottom edge, where the row of controls sits under the page.
std::string ClientPlacement(int mode) {
  // Any mode other than 1 and 2 falls through to stretching.
  if (mode == 1) return "background-repeat: repeat; background-size: auto; background-position: left top";
  if (mode == 2) return "background-repeat: repeat-x; background-size: auto; background-position: left bottom";
  return "background-repeat: no-repeat; background-size: 100% 100%; background-position: left top";
}

void WindowsAndFrame(Sheet& s) {
  // GTK puts :backdrop on windows without the focus; naming it here keeps the same colours when
  // the window loses focus.
  s.Rule("window.background, window.background:backdrop",
         {Decl("background-color", s.Colour("window.bg")), Decl("color", s.Colour("window.fg"))});
  s.Rule(".qz-frame", {"border: 1px solid " + s.Colour("frame.border"), Decl("background-color", s.Colour("window.bg"))});
  s.Rule(".qz-client", {Decl("background-color", s.Colour("window.bg")), Decl("color", s.Colour("window.fg")),
                        Decl("background-image", s.HasImage("client") ? s.Url("client") : "none"),
                        ClientPlacement(Metric(s.skin(), "client.mode"))});
  // Background only: the label's red belongs to the program.
  s.Rule(".qz-label", {Decl("background-color", s.Colour("label.bg")), "background-image: none", "text-shadow: none"});
  // Widgets inside the client area are named one by one because an inherited font would lose to
  // one that a theme sets on the widget itself. Dialogs, menus and tooltips are windows of their
  // own, so they inherit nothing from .qz-client.
  s.Rule(".qz-client, .qz-client button, .qz-client checkbutton, .qz-client label, messagedialog, "
         "messagedialog label, menu, menuitem, menuitem label, tooltip, tooltip label",
         {s.FontDeclarations("body")});
}

void TitleBar(Sheet& s) {
  // A fully transparent shadow colour means no shadow; below it turns into "none" and not into an
  // invisible shadow.
  const Colour shadow = PaletteColour(s.skin(), "title.shadow");
  s.Rule(".qz-titlebar, .qz-titlebar:backdrop",
         {Decl("min-height", s.Px("title.height")), "padding: 0 3px", "margin: 0", "border-style: none",
          "border-width: 0", "border-radius: 0", "box-shadow: none", Decl("background-color", s.Colour("title.bg")),
          Decl("background-image", s.HasImage("title") ? s.Url("title") : "none"), "background-size: 100% 100%",
          "background-repeat: no-repeat", "background-origin: border-box", Decl("color", s.Colour("title.fg")),
          "text-shadow: none", "-gtk-icon-shadow: none", "transition: none"});
  s.Rule(".qz-titlebar .title, .qz-titlebar:backdrop .title",
         {Decl("color", s.Colour("title.fg")), s.FontDeclarations("title"), "padding: 0", "margin: 0",
          shadow.alpha == 0 ? "text-shadow: none" : "text-shadow: 0 1px 1px " + CssColour(shadow)});
  // The plain `button` rules from Buttons match title buttons too. These selectors weigh more, so
  // the resets of border, border image and background win even though Buttons is written later.
  s.Rule(".qz-titlebar button.titlebutton, .qz-titlebar:backdrop button.titlebutton",
         {Decl("color", s.Colour("titlebutton.fg")), "background-color: transparent", "background-image: none",
          "border-image: none", "border-style: none", "border-width: 0", "box-shadow: none", "text-shadow: none",
          "-gtk-icon-shadow: none", Decl("border-radius", s.Px("titlebutton.radius")), "min-width: 22px",
          "min-height: 20px", "padding: 1px", "margin: 0 1px", "outline-width: 0", "transition: none"});
  // The :backdrop selector above weighs exactly as much as this one. Hover and pressed have to
  // come after it, or they would not show in a window without the focus.
  s.Rule(".qz-titlebar button.titlebutton:hover", {Decl("background-color", s.Colour("titlebutton.hover"))});
  s.Rule(".qz-titlebar button.titlebutton:active", {Decl("background-color", s.Colour("titlebutton.pressed"))});
  s.Rule(".qz-titlebar button.titlebutton.close:hover",
         {Decl("background-color", s.Colour("close.hover")), Decl("color", s.Colour("close.fg"))});
  // A close button being pressed is normally hovered as well, and both rules weigh the same;
  // coming second lets the pressed colour win.
  s.Rule(".qz-titlebar button.titlebutton.close:active",
         {Decl("background-color", s.Colour("close.pressed")), Decl("color", s.Colour("close.fg"))});
}

// A button face is a nine-slice image: its edges through border-image, its
// middle ("<face>.middle", cut out by the kit) as the background, since GTK 3
// never paints a border image's centre.
std::string Face(const Sheet& s, std::string_view image, std::string_view fallback) {
  // The middle is looked up under the face actually chosen, so edges and centre come from the same
  // image. With no "button.hover", for example, both "button" and "button.middle" are used.
  const std::string face(s.HasImage(image) ? image : fallback);
  const std::string middle = face + ".middle";
  // The explicit "none" is needed: without it a state whose face has no middle would keep the
  // plain button's middle inside its own edges.
  return "border-image-source: " + s.Url(face) +
         "; background-image: " + (s.HasImage(middle) ? s.Url(middle) : std::string("none"));
}

void Buttons(Sheet& s) {
  // With a slice of 6 the frame is painted 6 pixels wide, the border takes only min(6, 4) = 4
  // pixels of layout, and the focus outline is offset by -7 pixels, which moves it inward past the
  // frame.
  const int slice = Metric(s.skin(), "button.slice");
  const std::string common = "color: " + s.Colour("button.fg") +
                             "; text-shadow: none; -gtk-icon-shadow: none; box-shadow: none; transition: none; "
                             "outline-style: dotted; outline-width: 1px; -gtk-outline-radius: 0; outline-color: " +
                             s.Colour("focus") + "; outline-offset: " + std::to_string(-slice - 1) + "px";
  // Without a face image the button is made of colours and a 1-pixel border, and the nine-slice
  // rules are skipped.
  if (!s.HasImage("button")) {
    s.Rule("button", {common, "border: 1px solid " + s.Colour("button.border"), "border-image: none",
                      Decl("border-radius", s.Px("button.radius")), Decl("background-color", s.Colour("button.bg")),
                      "background-image: none"});
    s.Rule("button:hover", {Decl("color", s.Colour("button.fg-hover"))});
    s.Rule("button:active, button:checked", {Decl("color", s.Colour("button.fg-pressed"))});
    return;
  }
  // The frame is drawn at the slice's full width, but the border that takes
  // room from the caption stays thin: a 24-pixel button holds a 15-pixel line
  // of text only with at most 4 pixels above and below it.
  s.Rule("button", {common, "border-style: solid", "border-color: transparent",
                    "border-width: " + std::to_string(std::min(slice, kThickestButtonBorder)) + "px",
                    "border-radius: 0", "border-image-slice: " + std::to_string(slice),
                    "border-image-width: " + std::to_string(slice) + "px",
                    "border-image-repeat: stretch", "background-color: transparent", Face(s, "button", "button"),
                    "background-size: 100% 100%", "background-origin: padding-box", "background-clip: padding-box",
                    "background-repeat: no-repeat"});
  // Focus, hover and pressed weigh the same, so their order is their priority: a focused button
  // under the pointer shows the hover face, and a pressed one shows the pressed face.
  s.Rule("button:focus", {Face(s, "button.focus", "button")});
  s.Rule("button:hover", {Face(s, "button.hover", "button"), Decl("color", s.Colour("button.fg-hover"))});
  s.Rule("button:active, button:checked",
         {Face(s, "button.pressed", "button"), Decl("color", s.Colour("button.fg-pressed"))});
  s.Rule("button:disabled", {"opacity: 0.55"});
  s.Rule(".qz-button", {"padding: 0 1px", "min-height: 0", "min-width: 0"});
}

void CheckBoxes(Sheet& s) {
  s.Rule("checkbutton, checkbutton:backdrop",
         {Decl("color", s.Colour("check.fg")), "text-shadow: none", "outline-style: dotted", "outline-width: 1px",
          "outline-offset: 0", Decl("outline-color", s.Colour("focus"))});
  s.Rule("checkbutton label", {"margin: 0", "padding: 0"});
  // Without a "check" image the mark is left to the theme; the text rules above still apply. Past
  // this point "check" exists and can serve as the last fallback.
  if (!s.HasImage("check")) return;
  // One size sets the mark's minimum width and height and scales its image. The right margin
  // follows from it: size 14 gives 2 pixels, 15 or more gives 1.
  const std::string size = s.Px("check.size");
  s.Rule("checkbutton check, checkbutton check:backdrop",
         {"-gtk-icon-source: none", "-gtk-icon-shadow: none", "box-shadow: none", "border-style: none",
          "border-width: 0", "border-image: none", "border-radius: 0", Decl("min-width", size),
          Decl("min-height", size), "margin: 0 " + std::to_string(CheckGap(Metric(s.skin(), "check.size"))) + "px 0 0",
          "padding: 0", "background-color: transparent",
          Decl("background-image", s.Url("check")), Decl("background-size", size + " " + size),
          "background-repeat: no-repeat", "background-position: center", "transition: none"});
  s.Rule("checkbutton:hover check", {Decl("background-image", s.UrlOr("check.hover", "check"))});
  s.Rule("checkbutton check:checked", {Decl("background-image", s.UrlOr("check.checked", "check"))});
  // Two states make this selector outweigh the two rules above, so it decides for a ticked box
  // under the pointer. Falling back to "check.checked" before "check" keeps the tick visible while
  // hovering.
  s.Rule("checkbutton:hover check:checked",
         {Decl("background-image", s.UrlOr("check.checked-hover", s.HasImage("check.checked") ? "check.checked" : "check"))});
}

void MenusAndTooltips(Sheet& s) {
  s.Rule("menu, .menu, .context-menu",
         {Decl("background-color", s.Colour("menu.bg")), Decl("color", s.Colour("menu.fg")),
          "border: 1px solid " + s.Colour("menu.border"), Decl("border-radius", s.Px("menu.radius")), "padding: 3px 0",
          "box-shadow: none", "background-image: none"});
  s.Rule("menu menuitem", {Decl("color", s.Colour("menu.fg")), "background-color: transparent",
                           "background-image: none", "padding: 4px 18px", "text-shadow: none", "min-height: 16px"});
  s.Rule("menu menuitem:hover",
         {Decl("background-color", s.Colour("selection.bg")), Decl("color", s.Colour("selection.fg"))});
  // Relative to the inherited text colour, so the accelerator follows its item when hover switches
  // it to the selection colour.
  s.Rule("menu menuitem accelerator", {"color: alpha(currentColor, 0.6)"});
  s.Rule("menu separator", {Decl("background-color", s.Colour("menu.border")), "min-height: 1px", "margin: 3px 6px"});
  s.Rule("tooltip, tooltip.background",
         {Decl("background-color", s.Colour("tooltip.bg")), Decl("color", s.Colour("tooltip.fg")),
          "border: 1px solid " + s.Colour("menu.border"), "border-radius: 2px", "box-shadow: none", "text-shadow: none",
          "background-image: none"});
  s.Rule("tooltip label", {Decl("color", s.Colour("tooltip.fg")), "padding: 2px 4px", "background-color: transparent"});
}

void Dialogs(Sheet& s) {
  // Only the value 1 tiles; any other value stretches the image over the dialog.
  const bool tiled = Metric(s.skin(), "dialog.tile") == 1;
  s.Rule("messagedialog, messagedialog.background, messagedialog:backdrop",
         {Decl("background-color", s.Colour("dialog.bg")), Decl("color", s.Colour("dialog.fg")),
          Decl("background-image", s.HasImage("dialog") ? s.Url("dialog") : "none"),
          tiled ? "background-repeat: repeat" : "background-repeat: no-repeat",
          tiled ? "background-size: auto" : "background-size: 100% 100%"});
  // A message box that draws its own title bar (client-side decoration) gets
  // the main window's one-pixel frame.
  s.Rule(".csd decoration",
         {"border-radius: 0", "box-shadow: 0 0 0 1px " + s.Colour("frame.border") + ", 0 3px 9px 1px rgba(0, 0, 0, 0.35)"});
  // GTK uses .solid-csd where a window cannot have a transparent margin around it. An outer shadow
  // would have no room there, so the line is drawn inset, within one pixel of padding.
  s.Rule(".solid-csd decoration",
         {"margin: 0", "padding: 1px", "border-radius: 0", "box-shadow: inset 0 0 0 1px " + s.Colour("frame.border")});
  s.Rule("messagedialog .dialog-action-area", {"margin: 0 10px 10px 10px"});
  s.Rule("messagedialog .dialog-action-area button",
         {"padding: 3px 14px", "min-width: 64px", "min-height: 18px", "margin: 0 3px"});
}

}  // namespace

// Opaque colours take the short form. Otherwise alpha becomes thousandths, and adding 127 rounds
// to the nearest: 128 gives 128127 / 255 = 502, written "0.502", where plain division would give
// 501.
std::string CssColour(const Colour& c) {
  const std::string rgb = std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue);
  if (c.alpha == 255) return "rgb(" + rgb + ")";
  return "rgba(" + rgb + ", " + Decimal((c.alpha * 1000 + 127) / 255) + ")";
}

// Generic families stay bare because quotes would turn the keyword into the name of a font. The
// list A B, sans-serif becomes "A B", sans-serif.
std::string CssFontFamilies(const std::string& families) {
  std::string out;
  for (const std::string& name : FontFamilyNames(families)) {
    const bool generic = name == "sans-serif" || name == "serif" || name == "monospace";
    out += (out.empty() ? "" : ", ") + (generic ? name : "\"" + name + "\"");
  }
  return out;
}

// Tenths of a point times 100 are thousandths: 105 gives 10500 and so "10.5pt", 90 gives "9pt".
std::string CssPoints(int tenths) { return Decimal(tenths * 100) + "pt"; }

// `image_base` is put directly before each image name, so it must end with its own separator. It
// is only referenced during the call; the returned text does not depend on it.
std::string BuildSkinCss(const Skin& skin, const std::string& image_base) {
  Sheet sheet(skin, image_base);
  WindowsAndFrame(sheet);
  TitleBar(sheet);
  Buttons(sheet);
  CheckBoxes(sheet);
  MenusAndTooltips(sheet);
  Dialogs(sheet);
  return sheet.Take();
}

}  // namespace kit
