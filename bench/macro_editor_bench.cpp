// Loading a macro of 4000 events into the macro editor and showing it: the file read, the rows of the
// action list and the paint of the page (offscreen unless a display is set).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <cstdlib>
#include <filesystem>

#include "app/control_classes.h"
#include "app/macro_control.h"
#include "ui/language.h"
#include "ui/page_controls.h"
#include "ui/resources.h"

namespace {

using namespace talonyx;

void BM_LoadAndShow4000EventMacro(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "macro_editor_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    SetResourceFolder(QStringLiteral(TALONYX_SKIN_DIR));
    RegisterPageControls();
    RegisterControlClasses();
    QFile sheet(QStringLiteral(TALONYX_SKIN_DIR "/style.qss"));
    if (sheet.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    CLanguage::Instance().Load(std::filesystem::path(TALONYX_DEFAULT_DATA) / "lan_en.json");

    const auto folder = std::filesystem::temp_directory_path() / "talonyx-bench-macro";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<MacroEvent> events;
    for (int i = 0; i < 4000; ++i)
        events.push_back({i % 2 == 0, i % 3 == 0 ? macro_event_type::kMouseButton : macro_event_type::kKey,
                          i % 3 == 0 ? 1 : 4 + i % 26, static_cast<uint16_t>(i % 500)});
    {
        CMacroControlUI writer;
        writer.SetMacroFolder(folder, folder);
        writer.LoadMacroList();
        writer.AddMacro(); // macro 0, empty
        writer.AddMacro(); // macro 1, the long one
        writer.Store().Save(1, events);
    }
    CMacroControlUI editor;
    editor.resize(1000, 640);
    editor.SetMacroFolder(folder, folder);
    editor.LoadMacroList();
    editor.show();
    app.processEvents();
    for (auto _ : state) {
        editor.SelectMacro(0);
        app.processEvents();
        editor.SelectMacro(1); // what a click on its name does
        editor.repaint();      // shown, not just queued
        app.processEvents();
        if (editor.Events().size() != events.size()) state.SkipWithError("the macro did not load");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadAndShow4000EventMacro)->Unit(benchmark::kMillisecond);

} // namespace
