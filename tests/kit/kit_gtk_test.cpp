// The kit inside a GTK process, as the program uses it: loaded with dlopen,
// handed a skin, unloaded again. Needs a display (tests/support/isolated).
#include <dlfcn.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/byte_array.h"
#include "kit/skin_reader.h"
#include "kit/skin_vocabulary.h"
#include "resources/resources.h"
#include "runtime/linux/default_look.h"

namespace {

using AttachRes = int (*)(const void*, int, const char*, int, int, int);

// Raised by the log writer, set to 0 before each test and checked after it.
int g_warnings = 0;

GLogWriterOutput CountWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  // `level` is a set of bits, so it is tested with a mask. The message still goes on to the
  // default writer and shows up in the test's output.
  if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) ++g_warnings;
  return g_log_writer_default(level, fields, count, data);
}

// Skins are numbered from 1 and the array from 0, so Skin(4) is SkinCatalogue[3]. The number is
// not checked; it must lie within the catalogue.
std::span<const unsigned char> Skin(int number) { return ByteArrayPayload(SkinCatalogue[number - 1]); }

// Reads the skin with the reader linked into the test, so expected colours and pixels come from
// the skin's data and not from the loaded kit.
kit::Skin ReadCatalogueSkin(int number) {
  const auto bytes = Skin(number);
  return kit::ReadSkin(bytes.data(), bytes.size()).skin;
}

// Owns one dlopen handle and the entry point found through it. Copying is ruled out because two
// objects would close the same handle.
class LoadedKit {
 public:
  // RTLD_NOW makes an unresolved function fail here, not at its first call; RTLD_LOCAL keeps the
  // kit's symbols out of later lookups by other libraries.
  LoadedKit() : handle_(dlopen(QZ_KIT_FILE, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ != nullptr) attach_ = reinterpret_cast<AttachRes>(dlsym(handle_, "SkinH_AttachRes"));
  }
  ~LoadedKit() { Unload(); }
  LoadedKit(const LoadedKit&) = delete;
  LoadedKit& operator=(const LoadedKit&) = delete;

  // False both when the library did not load and when it lacks the entry point, since attach_
  // stays null in either case.
  bool ok() const { return attach_ != nullptr; }
  int Attach(std::span<const unsigned char> skin) const {
    return attach_(skin.empty() ? nullptr : skin.data(), static_cast<int>(skin.size()), "", 0, 0, 0);
  }
  // Takes the size apart from the data, so that tests can pass sizes that do not fit it. Neither
  // overload may be called after Unload, which clears the pointer.
  int Attach(const void* data, int size) const { return attach_(data, size, "", 0, 0, 0); }
  // May be called twice: the cleared handle turns the destructor's call into a no-op after a test
  // has unloaded the kit itself.
  void Unload() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
    attach_ = nullptr;
  }

 private:
  void* handle_;
  AttachRes attach_ = nullptr;
};

bool KitStillMapped() {
  // RTLD_NOLOAD gives a handle only if the library is already in the process. That handle adds a
  // reference, so it must be closed again, or the question itself would keep the kit loaded.
  void* handle = dlopen(QZ_KIT_FILE, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

void Settle() {
  // Emptying the queue once is not enough, as redraws and timers fall due later. Twenty rounds
  // with 5 ms pauses give them at least 100 ms.
  for (int i = 0; i < 20; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
}

// The program's window in miniature, with the same nodes and classes, drawn
// off screen so its pixels can be read back.
struct MiniWindow {
  // The widgets are created before the constructor's body runs, and the body hands them to
  // containers. Destroying the window then destroys them too, so these pointers are good only
  // while this object lives.
  GtkWidget* window = gtk_offscreen_window_new();
  GtkWidget* bar = gtk_header_bar_new();
  GtkWidget* label = gtk_label_new("辅助承诺");
  GtkWidget* button = gtk_button_new_with_label("刷新网页");
  GtkWidget* check = gtk_check_button_new_with_label("修改装备");

  MiniWindow() {
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "qz-main");
    GtkWidget* frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(frame), "qz-frame");
    gtk_container_add(GTK_CONTAINER(window), frame);
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "titlebar");
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "qz-titlebar");
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), "青砖夜航修改器");
    gtk_box_pack_start(GTK_BOX(frame), bar, FALSE, FALSE, 0);
    GtkWidget* client = gtk_layout_new(nullptr, nullptr);
    gtk_style_context_add_class(gtk_widget_get_style_context(client), "qz-client");
    // The three widgets end at x = 80, 192 and 390 and at y = 32, so they fit into 400 by 40
    // without touching. The pixel tests rely on the button being 72 by 24.
    gtk_widget_set_size_request(client, 400, 40);
    gtk_box_pack_start(GTK_BOX(frame), client, TRUE, TRUE, 0);
    Place(client, button, "qz-button", 8, 8, 72, 24);
    Place(client, check, "qz-checkbox", 96, 8, 96, 24);
    Place(client, label, "qz-label", 200, 8, 190, 24);
    gtk_widget_show_all(window);
    // Lets the widgets get their sizes and a first drawing before a test looks at them.
    Settle();
  }
  ~MiniWindow() { gtk_widget_destroy(window); }
  MiniWindow(const MiniWindow&) = delete;
  MiniWindow& operator=(const MiniWindow&) = delete;

  static void Place(GtkWidget* client, GtkWidget* widget, const char* css_class, int x, int y, int w, int h) {
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), css_class);
    gtk_widget_set_size_request(widget, w, h);
    gtk_layout_put(GTK_LAYOUT(client), widget, x, y);
  }

  // The colour of a pixel of `widget`, read from the window's rendering.
  GdkRGBA PixelOf(GtkWidget* widget, int x, int y) const {
    // A skin attached just before must have been drawn by now, or the old pixels would be read.
    Settle();
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int wx = 0, wy = 0;
    // The picture shows the whole window, so the widget's corner must first be turned into window
    // coordinates.
    gtk_widget_translate_coordinates(widget, window, 0, 0, &wx, &wy);
    GdkPixbuf* shot = gtk_offscreen_window_get_pixbuf(GTK_OFFSCREEN_WINDOW(window));
    // Rows can be padded, so the step from one row to the next is the rowstride and not width
    // times channels.
    const guchar* p = gdk_pixbuf_get_pixels(shot) + (wy + y) * gdk_pixbuf_get_rowstride(shot) +
                      (wx + x) * gdk_pixbuf_get_n_channels(shot);
    GdkRGBA colour{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1};
    // The picture belongs to the caller; the colour has been copied out of it before it is
    // released.
    g_object_unref(shot);
    return colour;
  }
};

GdkRGBA StyleColour(GtkWidget* widget, const char* property) {
  GdkRGBA* value = nullptr;
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  // GTK hands out a newly allocated colour for the widget's current state; it is copied so that it
  // can be freed here.
  gtk_style_context_get(style, gtk_style_context_get_state(style), property, &value, nullptr);
  GdkRGBA copy = *value;
  gdk_rgba_free(value);
  return copy;
}

GdkRGBA Rgba(const kit::Colour& c) { return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0}; }

::testing::AssertionResult Near(const GdkRGBA& a, const GdkRGBA& b, double tolerance = 0.02) {
  // Adds up the differences of all four channels, so the tolerance is shared: 0.02 is about 5
  // steps of 255 in total, not per channel.
  const double d = std::fabs(a.red - b.red) + std::fabs(a.green - b.green) + std::fabs(a.blue - b.blue) +
                   std::fabs(a.alpha - b.alpha);
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rgba(" << a.red * 255 << "," << a.green * 255 << "," << a.blue * 255 << ","
                                       << a.alpha << ") is not rgba(" << b.red * 255 << "," << b.green * 255 << ","
                                       << b.blue * 255 << "," << b.alpha << ")";
}

// The pixel (x, y) of a skin's image.
GdkRGBA ImagePixel(const kit::Skin& skin, const char* name, int x, int y) {
  // The skin must hold an image of this name, since the result is used without a test for null.
  const kit::Image* image = kit::FindImage(skin, name);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, image->png.data(), image->png.size(), nullptr);
  // Closing ends the decoding, so it comes before the picture is fetched.
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + x * gdk_pixbuf_get_n_channels(pixbuf);
  GdkRGBA colour{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1};
  // The pixbuf is borrowed from the loader, so the loader is released only after the pixel has
  // been copied.
  g_object_unref(loader);
  return colour;
}

// The colour of the promise label in the plain look, which no skin may change.
const GdkRGBA kRed{1, 0, 0, 1};

class KitInGtk : public ::testing::Test {
 protected:
  void SetUp() override { g_warnings = 0; }
  void TearDown() override {
    // Warnings can come from work still waiting in the main loop. The test's own window and kit
    // are already gone at this point, so warnings from taking them down count as well.
    Settle();
    EXPECT_EQ(g_warnings, 0) << "GTK warned";
  }
};

TEST_F(KitInGtk, SkinFourDressesTheWindow) {
  LoadedKit kit;
  ASSERT_TRUE(kit.ok()) << dlerror();
  // Made before the skin is attached, so the test shows that widgets already on screen change
  // their look.
  MiniWindow window;
  ASSERT_TRUE(Near(StyleColour(window.label, "color"), kRed));
  ASSERT_EQ(kit.Attach(Skin(4)), 1);
  Settle();
  const kit::Skin skin = ReadCatalogueSkin(4);
  EXPECT_TRUE(Near(StyleColour(window.bar, "background-color"), Rgba(kit::PaletteColour(skin, "title.bg"))));
  EXPECT_TRUE(Near(StyleColour(window.label, "background-color"), Rgba(kit::PaletteColour(skin, "label.bg"))));
  EXPECT_TRUE(Near(StyleColour(window.label, "color"), kRed)) << "the promise label must stay red";
  // The button face is the skin's image: its left edge and its middle.
  EXPECT_TRUE(Near(window.PixelOf(window.button, 0, 12), ImagePixel(skin, "button", 0, 12), 0.05));
  // x = 36 is halfway along the 72-pixel button, where column 8 of the image is expected: the
  // middle is stretched while the edge above is drawn as it is.
  EXPECT_TRUE(Near(window.PixelOf(window.button, 36, 6), ImagePixel(skin, "button", 8, 6), 0.05));
}

TEST_F(KitInGtk, DialogsMadeLaterAreDressedToo) {
  // Declared before the dialog is made and destroyed after it, so the kit is loaded for the
  // dialog's whole life.
  LoadedKit kit;
  ASSERT_EQ(kit.Attach(Skin(4)), 1);
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", "x");
  gtk_widget_show_all(dialog);
  Settle();
  const kit::Skin skin = ReadCatalogueSkin(4);
  EXPECT_TRUE(Near(StyleColour(dialog, "background-color"), Rgba(kit::PaletteColour(skin, "dialog.bg"))));
  EXPECT_TRUE(Near(StyleColour(dialog, "color"), Rgba(kit::PaletteColour(skin, "dialog.fg"))));
  gtk_widget_destroy(dialog);
}

TEST_F(KitInGtk, ARejectedSkinChangesNothing) {
  LoadedKit kit;
  MiniWindow window;
  const GdkRGBA plain = StyleColour(window.bar, "background-color");
  const auto four = Skin(4);
  EXPECT_EQ(kit.Attach(nullptr, 0), 0);
  EXPECT_EQ(kit.Attach(four.data(), 0), 0);
  EXPECT_EQ(kit.Attach(four.data(), -1), 0);
  // One byte short: a skin that has been cut off must be refused as a whole.
  EXPECT_EQ(kit.Attach(four.data(), static_cast<int>(four.size()) - 1), 0);
  Settle();
  EXPECT_TRUE(Near(StyleColour(window.bar, "background-color"), plain));

  ASSERT_EQ(kit.Attach(four), 1);
  Settle();
  const GdkRGBA skinned = StyleColour(window.bar, "background-color");
  // Shows that this skin visibly changes the bar. Without that, the last comparison could not tell
  // a kept skin from a removed one.
  EXPECT_FALSE(Near(skinned, plain));
  EXPECT_EQ(kit.Attach(nullptr, 0), 0);
  EXPECT_EQ(kit.Attach(four.data(), 100), 0);
  Settle();
  EXPECT_TRUE(Near(StyleColour(window.bar, "background-color"), skinned));
}

TEST_F(KitInGtk, ASecondSkinReplacesTheFirst) {
  LoadedKit kit;
  MiniWindow window;
  ASSERT_EQ(kit.Attach(Skin(4)), 1);
  ASSERT_EQ(kit.Attach(Skin(17)), 1);
  Settle();
  EXPECT_TRUE(Near(StyleColour(window.bar, "background-color"),
                   Rgba(kit::PaletteColour(ReadCatalogueSkin(17), "title.bg"))));
  // The first skin's images are gone from the process; the second's are there.
  EXPECT_FALSE(g_resources_get_info("/org/qingzhuan/kit/skin-1/button.png", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr,
                                    nullptr, nullptr));
  // The number in the path counts the skins attached since the kit was loaded, not their place in
  // the catalogue: skin 17 is the second one here.
  EXPECT_TRUE(g_resources_get_info("/org/qingzhuan/kit/skin-2/button.png", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr,
                                   nullptr, nullptr));
}

TEST_F(KitInGtk, UnloadingLeavesNothingBehind) {
  {
    LoadedKit kit;
    ASSERT_EQ(kit.Attach(Skin(4)), 1);
    MiniWindow window;
    // Unloads while the window is still alive, so its widgets must outlast the styles and images
    // they were drawn with. The window goes at the end of the block, when the kit is already out.
    kit.Unload();
  }
  ASSERT_FALSE(KitStillMapped()) << "dlclose did not unload the kit";
  EXPECT_FALSE(g_resources_get_info("/org/qingzhuan/kit/skin-1/button.png", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr,
                                    nullptr, nullptr));
  // GTK carries on: a new window is drawn, in the plain look.
  MiniWindow window;
  const kit::Skin skin = ReadCatalogueSkin(4);
  EXPECT_FALSE(Near(StyleColour(window.bar, "background-color"), Rgba(kit::PaletteColour(skin, "title.bg"))));
  EXPECT_TRUE(Near(StyleColour(window.label, "color"), kRed));
  // The colour does not matter; the call forces a drawing, and any warning it causes is caught in
  // TearDown.
  window.PixelOf(window.button, 36, 12);
}

TEST_F(KitInGtk, LoadsAndUnloadsWithoutASkin) {
  {
    LoadedKit kit;
    // No skin is attached here, so unloading must also work when the kit has nothing to take back.
    ASSERT_TRUE(kit.ok());
  }
  EXPECT_FALSE(KitStillMapped());
}

// Every skin of the catalogue goes on without a warning from GTK: its style
// sheet parses and its images load.
TEST_F(KitInGtk, EverySkinOfTheCatalogueApplies) {
  // One kit and one window serve the whole loop, so each skin also has to replace the one before
  // it.
  LoadedKit kit;
  MiniWindow window;
  for (int number = 1; number <= 58; ++number) {
    ASSERT_EQ(kit.Attach(Skin(number)), 1) << "skin " << number;
    const kit::Skin skin = ReadCatalogueSkin(number);
    // The tolerance is wider than for the single skin: 0.08 is about 20 steps of 255, summed over
    // the channels.
    EXPECT_TRUE(Near(window.PixelOf(window.button, 0, 12), ImagePixel(skin, "button", 0, 12), 0.08))
        << "skin " << number;
    EXPECT_TRUE(Near(StyleColour(window.label, "color"), kRed)) << "skin " << number;
    // Checked inside the loop, so that a failure names the skin that caused it and stops there.
    ASSERT_EQ(g_warnings, 0) << "skin " << number;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Keeps the accessibility bridge from starting; it must be set before gtk_init.
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  // Installed before gtk_init, so that warnings from the start of GTK pass through the same
  // writer.
  g_log_set_writer_func(&CountWarnings, nullptr, nullptr);
  gtk_init(&argc, &argv);
  rt::InstallDefaultLook();  // the program's own plain look, under any skin
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
