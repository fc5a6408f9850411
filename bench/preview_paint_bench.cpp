// One lighting frame on the keyboard page's preview: every key gets a new colour (a wave moving one
// step) and the window paints what changed, through Qt's own paint and backing store (offscreen), as
// the program does 20-60 times a second while the page shows an animated effect.
#include <cstdint>
#include <memory>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <benchmark/benchmark.h>

#include "app/control_classes.h"
#include "ui/controls.h"
#include "ui/device_key_button.h"
#include "ui/language.h"
#include "ui/layout_builder.h"
#include "ui/page_controls.h"
#include "ui/resources.h"
#include "ui/select_panel.h"
#include "ui/text_ids.h"

namespace talonyx {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "preview_paint_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        SetResourceFolder(QStringLiteral(TALONYX_SKIN_DIR));
        RegisterPageControls();
        RegisterControlClasses();
        QFile sheet(QStringLiteral(TALONYX_SKIN_DIR "/style.qss"));
        if (sheet.open(QIODevice::ReadOnly)) a->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        return a;
    }();
    return *app;
}

void BM_KeyboardPreviewFrame(benchmark::State& state) {
    App();
    CLayoutBuilder builder;
    std::unique_ptr<QWidget> page(
        builder.Build(QStringLiteral(TALONYX_SKIN_DIR "/XML/DeviceXml/keyboarddevice.ui")));
    auto* panel = page ? page->findChild<CSelectPanelUI*>() : nullptr;
    if (!panel) {
        state.SkipWithError("the keyboard page cannot be built");
        return;
    }
    ApplyTextIds(page.get());
    page->resize(1000, 700);
    page->show();
    QApplication::processEvents();
    const QList<CDeviceKeyButtonUI*> keys = panel->findChildren<CDeviceKeyButtonUI*>();
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (CDeviceKeyButtonUI* key : keys) {
            const QColor colour = QColor::fromHsv((key->x() / 3 + step * 7) % 360, 255, 255);
            key->SetLight(
                static_cast<std::uint32_t>(colour.red() | colour.green() << 8 | colour.blue() << 16), 255,
                true);
        }
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyboardPreviewFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
} // namespace talonyx
