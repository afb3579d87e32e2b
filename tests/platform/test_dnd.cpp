// Drag and drop: drops of files, text and private types on gadgets and windows, the action taken,
// and the drop point in the target gadget's coordinates. Drags end by synthetic Qt drag events, as
// the offscreen platform runs no drag session.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"

namespace {

// Enables drops on gadgets and on a window, delivers drops to them, and checks both the answer
// given at once and the event that follows. The answer, meaning the action taken or a refusal, is
// known as soon as the drop is delivered; the content, target and point are read later from an
// EVENT_DROP in the queue. A refused drop must leave no such event. The fixture provides one
// window with three panes whose drop area is shifted inside the gadget, so a missing coordinate
// conversion shows up as a wrong number. The last tests cover starting drags, the data they carry
// and wrong target numbers.
constexpr int WIN_DND = 920;
constexpr int GAD_PANE = 921;
constexpr int GAD_OTHER = 922;
constexpr int GAD_PLAIN = 923;
constexpr int GAD_LIST = 924;
// The two offsets differ, so mixing up x and y would be noticed as well as leaving them out.
constexpr int kViewportX = 7, kViewportY = 20;

void Drain() {
    TakeEventsThereNow();
}

// A gadget whose drop widget sits inside it, as a list's viewport sits below its header.
class PaneGadget : public gui::internal::GadgetImpl {
public:
    // frame_ is declared before viewport_ and so is initialized first; the viewport needs it as
    // its parent. Changing the order of the members would pass an uninitialized pointer.
    PaneGadget() : frame_(new QFrame), viewport_(new QWidget(frame_)) {
        // The viewport ends at (157, 120), within the 170 by 130 that CreatePane() gives the
        // gadget.
        viewport_->setGeometry(kViewportX, kViewportY, 150, 100);
    }
    QWidget* widget() override { return frame_; }
    // Differs from widget() on purpose: drops land on the inner widget, but their point must be
    // reported for the outer one.
    QWidget* dropWidget() override { return viewport_; }

private:
    QFrame* frame_;
    // A child of frame_, so Qt deletes it together with the frame.
    QWidget* viewport_;
};

int CreatePane(int number, int x, int y) {
    // The registration takes over the gadget object; the tests reach it again by its number.
    return gui::internal::RegisterGadget(number, gui::GK_CONTAINER, std::make_unique<PaneGadget>(), x, y, 170, 130);
}

// Takes and drops events until a drop comes, which then stays the current event for the EventDrop
// functions. The timeout applies to each wait, not to the whole loop. Checks that expect no drop
// pass 20 ms to stay quick.
bool NextDropEvent(int timeoutMs = kWaitBoundMs) {
    for (;;) {
        int ev = gui::WaitWindowEvent(timeoutMs);
        if (ev == gui::EVENT_NONE)
            return false;
        if (ev == gui::EVENT_DROP)
            return true;
    }
}

class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::OpenWindow(WIN_DND, 10, 10, 500, 400, "Ziehen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        // The panes do not overlap, so a point in the window belongs to one of them at most.
        ASSERT_EQ(CreatePane(GAD_PANE, 10, 10), GAD_PANE);
        ASSERT_EQ(CreatePane(GAD_OTHER, 200, 10), GAD_OTHER);
        ASSERT_EQ(CreatePane(GAD_PLAIN, 10, 200), GAD_PLAIN);
        Drain();
    }
    void TearDown() override {
        gui::CloseWindow(WIN_DND);
        Drain();
    }
};

TEST_F(DropTest, FilesDroppedOnTheDropWidgetArriveJoinedWithThePointInTheGadget) {
    gui::EnableGadgetDrop(GAD_PANE, gui::DROP_FILES, gui::DRAG_COPY);
    QWidget* viewport = gui::internal::PeekGadget(GAD_PANE)->dropWidget();
    // Qt offers drags only to widgets that accept drops, so enabling has to reach the inner
    // widget, not just the gadget's outer one.
    ASSERT_TRUE(viewport->acceptDrops());

    const std::string files = "/tmp/Angebot 2024.pdf\n/tmp/Übersicht.xlsx";
    // The caller owns the returned data, and it has to outlive both events, which only point to
    // it.
    std::unique_ptr<QMimeData> mime(gui::internal::MakeDragMimeData(gui::DROP_FILES, files));
    // A drop is preceded by an entering drag, in which the target says whether it wants the data
    // at all.
    QDragEnterEvent enter(QPoint(10, 5), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 5), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The source offers copy and move, but the pane was enabled for copy alone.
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);

    ASSERT_TRUE(NextDropEvent());
    const gui::Event& ev = gui::CurrentEvent();
    EXPECT_EQ(ev.window, WIN_DND);
    EXPECT_EQ(ev.gadget, GAD_PANE);
    EXPECT_EQ(ev.dropFormat, gui::DROP_FILES);
    EXPECT_EQ(ev.dropAction, gui::DRAG_COPY);
    EXPECT_EQ(ev.dropFiles, files);
    // The drop hits the viewport at (10, 5), which is (17, 25) in the gadget.
    EXPECT_EQ(ev.dropX, 10 + kViewportX);
    EXPECT_EQ(ev.dropY, 5 + kViewportY);
}

TEST_F(DropTest, OnlyLocalFilesAreDelivered) {
    gui::EnableGadgetDrop(GAD_PANE, gui::DROP_FILES, gui::DRAG_COPY);
    QWidget* viewport = gui::internal::PeekGadget(GAD_PANE)->dropWidget();
    // Returns false if the target refuses the data, whether on entering or at the drop itself. As
    // in a real drag, no drop follows a refused entering.
    auto send = [viewport](const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    };
    EXPECT_TRUE(send({QUrl::fromLocalFile("/tmp/a.txt"), QUrl("https://example.org/b.txt")}));
    ASSERT_TRUE(NextDropEvent());
    // A mixed list is accepted, but the web address is left out of it.
    EXPECT_EQ(gui::EventDropFiles(), "/tmp/a.txt");

    // With no local file in the list nothing is left to deliver, so the drop is refused and brings
    // no event.
    EXPECT_FALSE(send({QUrl("https://example.org/b.txt")}));
    EXPECT_FALSE(NextDropEvent(20));
}

TEST_F(DropTest, DropOnAListArrivesInTheListsCoordinates) {
    ASSERT_EQ(gui::ListIconGadget(GAD_LIST, 200, 200, 250, 150, "Datei", 200), GAD_LIST);
    gui::EnableGadgetDrop(GAD_LIST, gui::DROP_FILES, gui::DRAG_COPY | gui::DRAG_MOVE);
    // Below the header: the drop lands on the list's viewport.
    EXPECT_EQ(gui::internal::SimulateDrop(GAD_LIST, gui::DROP_FILES, "/tmp/x.eml\n/tmp/y.eml", 0, gui::DRAG_COPY,
                                          gui::DRAG_COPY, 40, 90),
              gui::DRAG_COPY);
    // The point given to SimulateDrop is in the list's own coordinates and must come back
    // unchanged as (40, 90), although the viewport it lands on starts lower.
    ASSERT_TRUE(NextDropEvent());
    EXPECT_EQ(gui::EventGadget(), GAD_LIST);
    EXPECT_EQ(gui::EventDropFiles(), "/tmp/x.eml\n/tmp/y.eml");
    EXPECT_EQ(gui::EventDropX(), 40);
    EXPECT_EQ(gui::EventDropY(), 90);
}

TEST_F(DropTest, DropsReachOnlyTargetsOfTheirFormatAndPrivateType) {
    gui::EnableGadgetDrop(GAD_PANE, gui::DROP_PRIVATE, gui::DRAG_MOVE, 52);
    gui::EnableGadgetDrop(GAD_OTHER, gui::DROP_PRIVATE, gui::DRAG_MOVE, 1);
    // Adds text to the private type enabled just before; a second format does not replace the
    // first.
    gui::EnableGadgetDrop(GAD_OTHER, gui::DROP_TEXT, gui::DRAG_COPY);
    // GAD_PLAIN has no drop enabled.

    EXPECT_EQ(gui::internal::SimulateDrop(GAD_OTHER, gui::DROP_FILES, "/tmp/a", 0, gui::DRAG_COPY, gui::DRAG_COPY, 50, 50),
              gui::DRAG_NONE);
    // Type 52 is enabled on the other pane but not here, where only type 1 is; a matching format
    // alone is not enough.
    EXPECT_EQ(gui::internal::SimulateDrop(GAD_OTHER, gui::DROP_PRIVATE, "", 52, gui::DRAG_MOVE, gui::DRAG_MOVE, 50, 50),
              gui::DRAG_NONE);
    EXPECT_EQ(gui::internal::SimulateDrop(GAD_PLAIN, gui::DROP_PRIVATE, "", 52, gui::DRAG_MOVE, gui::DRAG_MOVE, 50, 50),
              gui::DRAG_NONE);
    EXPECT_EQ(gui::internal::SimulateDrop(GAD_PLAIN, gui::DROP_FILES, "/tmp/a", 0, gui::DRAG_COPY, gui::DRAG_COPY, 50, 50),
              gui::DRAG_NONE);
    // One wait covers all four refusals above.
    EXPECT_FALSE(NextDropEvent(20));

    EXPECT_EQ(gui::internal::SimulateDrop(GAD_PANE, gui::DROP_PRIVATE, "", 52, gui::DRAG_MOVE, gui::DRAG_MOVE, 50, 50),
              gui::DRAG_MOVE);
    ASSERT_TRUE(NextDropEvent());
    EXPECT_EQ(gui::EventGadget(), GAD_PANE);
    EXPECT_EQ(gui::EventDropFormat(), gui::DROP_PRIVATE);
    EXPECT_EQ(gui::EventDropPrivate(), 52);
    EXPECT_EQ(gui::EventDropAction(), gui::DRAG_MOVE);
    EXPECT_EQ(gui::EventDropX(), 50);
    EXPECT_EQ(gui::EventDropY(), 50);
}

TEST_F(DropTest, OneGadgetTakesEveryFormatEnabledOnIt) {
    gui::EnableGadgetDrop(GAD_PANE, gui::DROP_FILES, gui::DRAG_COPY);
    gui::EnableGadgetDrop(GAD_PANE, gui::DROP_PRIVATE, gui::DRAG_MOVE, 52);
    gui::EnableGadgetDrop(GAD_PANE, gui::DROP_PRIVATE, gui::DRAG_COPY, 7);
    gui::EnableGadgetDrop(GAD_PANE, gui::DROP_TEXT, gui::DRAG_COPY);
    struct Case {
        int format;
        const char* payload;
        int privateType;
        // Passed as both the offered and the proposed action, and expected as the action taken.
        int actions;
    };
    const Case cases[] = {
        {gui::DROP_PRIVATE, "", 7, gui::DRAG_COPY},
        {gui::DROP_FILES, "/tmp/brief.docx", 0, gui::DRAG_COPY},
        {gui::DROP_TEXT, "Grüße aus Köln", 0, gui::DRAG_COPY},
        {gui::DROP_PRIVATE, "", 52, gui::DRAG_MOVE},
    };
    for (const Case& c : cases) {
        // Names the failing case by one number: the format times 100 plus the private type.
        SCOPED_TRACE(c.format * 100 + c.privateType);
        ASSERT_EQ(gui::internal::SimulateDrop(GAD_PANE, c.format, c.payload, c.privateType, c.actions, c.actions, 30, 40),
                  c.actions);
        ASSERT_TRUE(NextDropEvent());
        EXPECT_EQ(gui::EventDropFormat(), c.format);
        EXPECT_EQ(gui::EventDropPrivate(), c.privateType);
        // The fields of the other formats must be empty, so nothing is left over from the drop of
        // the previous case.
        EXPECT_EQ(gui::EventDropFiles(), c.format == gui::DROP_FILES ? c.payload : "");
        EXPECT_EQ(gui::EventDropText(), c.format == gui::DROP_TEXT ? c.payload : "");
    }

    // Enabling a format with no action takes it away again.
    gui::EnableGadgetDrop(GAD_PANE, gui::DROP_PRIVATE, gui::DRAG_NONE, 7);
    EXPECT_EQ(gui::internal::SimulateDrop(GAD_PANE, gui::DROP_PRIVATE, "", 7, gui::DRAG_COPY, gui::DRAG_COPY, 30, 40),
              gui::DRAG_NONE);
    EXPECT_EQ(gui::internal::SimulateDrop(GAD_PANE, gui::DROP_PRIVATE, "", 52, gui::DRAG_MOVE, gui::DRAG_MOVE, 30, 40),
              gui::DRAG_MOVE);
    ASSERT_TRUE(NextDropEvent());
    EXPECT_EQ(gui::EventDropPrivate(), 52);
    // Exactly one event came from the two drops, the one for type 52.
    EXPECT_FALSE(NextDropEvent(20));
}

TEST_F(DropTest, TheActionTakenIsAnEnabledOneAndPrefersTheProposedOne) {
    using namespace gui;
    struct Case {
        int enabled, offered, proposed, taken;
    };
    // The proposed action wins if it is both enabled and offered; otherwise an action that is both
    // is taken, and with none in common the drop is refused. In the fourth row move and link are
    // enabled and copy and link offered, so the proposed copy gives way to link.
    const Case cases[] = {
        {DRAG_COPY | DRAG_MOVE, DRAG_COPY | DRAG_MOVE, DRAG_MOVE, DRAG_MOVE},
        {DRAG_COPY | DRAG_MOVE, DRAG_COPY | DRAG_MOVE, DRAG_COPY, DRAG_COPY},
        {DRAG_COPY, DRAG_COPY | DRAG_MOVE, DRAG_MOVE, DRAG_COPY},
        {DRAG_MOVE | DRAG_LINK, DRAG_COPY | DRAG_LINK, DRAG_COPY, DRAG_LINK},
        {DRAG_LINK | DRAG_COPY, DRAG_COPY | DRAG_MOVE | DRAG_LINK, DRAG_LINK, DRAG_LINK},
        {DRAG_MOVE, DRAG_COPY, DRAG_COPY, DRAG_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " offered " << c.offered << " proposed "
                                        << c.proposed);
        // Enabling the same format again replaces its actions. The last case depends on it: if
        // copy were still enabled from the round before, the offered copy would be taken instead
        // of refused.
        EnableGadgetDrop(GAD_PANE, DROP_TEXT, c.enabled);
        EXPECT_EQ(internal::SimulateDrop(GAD_PANE, DROP_TEXT, "x", 0, c.offered, c.proposed, 20, 30), c.taken);
        if (c.taken == DRAG_NONE) {
            EXPECT_FALSE(NextDropEvent(20));
        } else {
            ASSERT_TRUE(NextDropEvent());
            EXPECT_EQ(EventDropAction(), c.taken);
        }
    }
}

TEST_F(DropTest, WindowDropsComeFromAnywhereInTheWindowWithoutAGadget) {
    gui::EnableWindowDrop(WIN_DND, gui::DROP_TEXT, gui::DRAG_COPY);
    // The window and this pane both take text, so the second drop below shows which of them comes
    // first.
    gui::EnableGadgetDrop(GAD_OTHER, gui::DROP_TEXT, gui::DRAG_COPY);

    // Over a gadget without drops the drop travels up to the window.
    EXPECT_EQ(gui::internal::SimulateWindowDrop(WIN_DND, gui::DROP_TEXT, "Notiz", 0, gui::DRAG_COPY, gui::DRAG_COPY,
                                                10 + kViewportX + 5, 200 + kViewportY + 6),
              gui::DRAG_COPY);
    ASSERT_TRUE(NextDropEvent());
    EXPECT_EQ(gui::EventWindow(), WIN_DND);
    // -1 stands for no gadget. The point (22, 226) lies over GAD_PLAIN, yet it is reported in
    // window coordinates because the window is the target.
    EXPECT_EQ(gui::EventGadget(), -1);
    EXPECT_EQ(gui::EventDropText(), "Notiz");
    EXPECT_EQ(gui::EventDropX(), 10 + kViewportX + 5);
    EXPECT_EQ(gui::EventDropY(), 200 + kViewportY + 6);

    // A gadget that takes drops itself comes first.
    EXPECT_EQ(gui::internal::SimulateWindowDrop(WIN_DND, gui::DROP_TEXT, "Notiz", 0, gui::DRAG_COPY, gui::DRAG_COPY,
                                                200 + kViewportX + 1, 10 + kViewportY + 2),
              gui::DRAG_COPY);
    ASSERT_TRUE(NextDropEvent());
    EXPECT_EQ(gui::EventGadget(), GAD_OTHER);
    // The drop at window point (208, 32) is reported as (8, 22), counted from the pane's corner at
    // (200, 10).
    EXPECT_EQ(gui::EventDropX(), kViewportX + 1);
    EXPECT_EQ(gui::EventDropY(), kViewportY + 2);
}

TEST_F(DropTest, DragsStartFromTheCurrentEventsGadget) {
    // Headless there is no drag session: the drag ends at once with nothing taken, and is no misuse.
    gui::internal::PostGadgetEvent(GAD_PANE, gui::ET_DRAG_START);
    // Taking the event makes it the current one, and its gadget becomes the source of the drags
    // that follow.
    ASSERT_EQ(gui::WaitWindowEvent(kWaitBoundMs), gui::EVENT_GADGET);
    ASSERT_EQ(gui::internal::DragSourceGadget(), GAD_PANE);
    int before = gui::MisuseCount();
    EXPECT_EQ(gui::DragFiles("/tmp/a.pdf", gui::DRAG_COPY), gui::DRAG_NONE);
    EXPECT_EQ(gui::DragText("Text", gui::DRAG_COPY), gui::DRAG_NONE);
    EXPECT_EQ(gui::DragPrivate(52, gui::DRAG_MOVE), gui::DRAG_NONE);
    // The return value is DRAG_NONE in both halves of this test, so only the misuse count tells a
    // drag that found no taker from one without a source.
    EXPECT_EQ(gui::MisuseCount(), before);

    // Without a gadget to drag from it is misuse.
    gui::PostEvent(gui::EVENT_FIRST_CUSTOM + 40, WIN_DND, -1);
    // This custom event carries gadget -1, so once it is current there is no gadget to drag from.
    ASSERT_EQ(gui::WaitWindowEvent(kWaitBoundMs), gui::EVENT_FIRST_CUSTOM + 40);
    EXPECT_EQ(gui::DragFiles("/tmp/a.pdf", gui::DRAG_COPY), gui::DRAG_NONE);
    EXPECT_EQ(gui::MisuseCount(), before + 1);
}

TEST_F(DropTest, DragDataCarriesTheFormatsThatTargetsRead) {
    std::unique_ptr<QMimeData> files(gui::internal::MakeDragMimeData(gui::DROP_FILES, "/tmp/a b\n/tmp/c"));
    // The payload is split at the line break only; the space in the first name stays part of it.
    ASSERT_EQ(files->urls().size(), 2);
    EXPECT_EQ(files->urls()[0].toLocalFile(), "/tmp/a b");
    EXPECT_FALSE(files->hasFormat("text/plain"));   // a file drag does not paste its names into text fields
    std::unique_ptr<QMimeData> text(gui::internal::MakeDragMimeData(gui::DROP_TEXT, "Hallo"));
    EXPECT_EQ(text->text(), "Hallo");
    std::unique_ptr<QMimeData> mine(gui::internal::MakeDragMimeData(gui::DROP_PRIVATE, "", 52));
    // The type number is part of the format name, so a target can tell types apart without reading
    // the data.
    EXPECT_TRUE(mine->hasFormat("application/x-orvane-private;type=52"));
    EXPECT_FALSE(mine->hasText());
}

TEST_F(DropTest, UnknownTargetsAreReported) {
    int before = gui::MisuseCount();
    gui::EnableGadgetDrop(4711, gui::DROP_FILES, gui::DRAG_COPY);
    gui::EnableWindowDrop(4712, gui::DROP_FILES, gui::DRAG_COPY);
    gui::EnableGadgetDrop(GAD_PANE, 99, gui::DRAG_COPY);   // no such format
    // Each of the three calls counts once: an unknown gadget, an unknown window and an unknown
    // format on a gadget that exists.
    EXPECT_EQ(gui::MisuseCount(), before + 3);
}

}  // namespace
