// What handing work on for later costs, with many calls still to come. Prints, in process CPU
// milliseconds (medians of the runs), for each number of calls:
//   - posting that many plain queued calls of Qt's and running them (the yardstick), and the same
//     through gui::HandOn, with its ratio to the yardstick;
//   - a click on a button delivered while that many calls are still to come (plain queued calls, and
//     handed-on ones), and without any (the yardstick): what the calls to come add to each input of the
//     user's.
// Run by hand (not by ctest): build/tests/bench_hand_on [runs]
#include <QCoreApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "bench_support.h"

namespace {

constexpr int WIN_BENCH = 960;

int gRan = 0;

double Posting(int calls, const std::function<void()>& post) {
    gRan = 0;
    return CpuMs([&] {
        for (int i = 0; i < calls; ++i) post();
        while (gRan < calls) QCoreApplication::processEvents();
    });
}

// A press and a release on the button, as Qt hands the window system's to it.
double Click(QWidget* button) {
    const QPointF at(10, 10);
    return CpuMs([&] {
        for (int i = 0; i < 100; ++i) {
            QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &press);
            QCoreApplication::sendEvent(button, &release);
        }
    }) / 100;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = PositiveArgument(argc, argv, 1, 5);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_hand_on")) return 1;
    gui::OpenWindow(WIN_BENCH, 0, 0, 200, 100, "Bench", gui::WF_INVISIBLE);
    gui::UseGadgetList(WIN_BENCH);
    const int button = gui::ButtonGadget(gui::ANY, 10, 10, 120, 26, "Prüfen");
    QWidget* buttonWidget = gui::QtWidgetOfGadget(button);
    const auto ran = [] { ++gRan; };
    for (const int calls : {1000, 5000}) {
        std::vector<double> plain, handedOn, idleClick, plainToCome, handedOnToCome;
        const auto clickWhileToCome = [&](std::vector<double>& times, const std::function<void()>& post) {
            gRan = 0;
            for (int i = 0; i < calls; ++i) post();
            times.push_back(Click(buttonWidget));
            while (gRan < calls) QCoreApplication::processEvents();
            while (gui::WindowEvent() != gui::EVENT_NONE) {}
        };
        const auto postPlain = [&] { QMetaObject::invokeMethod(qApp, ran, Qt::QueuedConnection); };
        const auto postHandedOn = [&] { gui::HandOn(ran); };
        for (int run = 0; run < runs; ++run) {
            plain.push_back(Posting(calls, postPlain));
            handedOn.push_back(Posting(calls, postHandedOn));
            idleClick.push_back(Click(buttonWidget));
            while (gui::WindowEvent() != gui::EVENT_NONE) {}
            clickWhileToCome(plainToCome, postPlain);
            clickWhileToCome(handedOnToCome, postHandedOn);
        }
        const double floor = Median(plain), ours = Median(handedOn);
        BenchPrintf("%d calls: plain queued calls %.2f ms, handed on %.2f ms, ratio %.2f\n", calls, floor, ours, floor > 0 ? ours / floor : 0.0);
        BenchPrintf("a click: %.4f ms with %d plain calls to come, %.4f ms with %d handed-on ones, %.4f ms with none\n",
                    Median(plainToCome), calls, Median(handedOnToCome), calls, Median(idleClick));
    }
    gui::CloseWindow(WIN_BENCH);
    gui::Shutdown();
    return 0;
}
