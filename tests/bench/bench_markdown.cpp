// How fast the markdown viewer renders and scrolls. Prints, in milliseconds (median of the runs):
//   - rendering a help page of 2000 lines (headings, emphasis, long paragraphs) at 370 px width,
//   - one scroll step on that page (the image copied to the canvas).
// Run by hand (not by ctest): QT_QPA_PLATFORM=offscreen build/tests/bench_markdown [runs]
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/markdown.h"
#include "platform/gui/gui.h"

int main(int argc, char** argv) {
    const int runs = PositiveArgument(argc, argv, 1, 9);
    if (!BenchStartGui(argc, argv, "bench_markdown")) return 1;
    Markdown_InitFonts();

    MarkdownViewData page;
    for (int i = 0; i < 2000; ++i) {
        switch (i % 4) {
        case 0: page.lines.push_back("## Abschnitt " + std::to_string(i) + " ##"); break;
        case 1: page.lines.push_back("Ein ** wichtiger ** Satz mit * Betonung * und etwas mehr Text, der umbricht."); break;
        case 2: page.lines.push_back(""); break;
        default:
            page.lines.push_back("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                                 "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.");
        }
    }
    std::vector<double> render;
    int height = 0;
    for (int r = 0; r < runs; ++r) {
        const int image = gui::CreateImage(gui::ANY, 370, 100);
        render.push_back(TimeMs([&] { height = Markdown_Render(page, image); }));
        gui::FreeImage(image);
    }

    gui::OpenWindow(gui::ANY, 0, 0, 400, 400, "Hilfe", gui::WF_TITLEBAR);
    MarkdownViewData& view = gMarkdownViewList.emplace_back(page);
    view.window = gui::CurrentGadgetListWindow();
    view.canvas = gui::CanvasGadget(gui::ANY, 5, 5, 370, 390);
    view.scrollBar = gui::ScrollBarGadget(gui::ANY, 375, 5, 20, 390, 0, 1000, 10, gui::SB_VERTICAL);
    view.image = gui::CreateImage(gui::ANY, 370, height);
    Markdown_Render(view, view.image);
    std::vector<double> scroll;
    for (int r = 0; r < runs * 20; ++r) {
        view.scrollOffset = (r * 37) % (height > 390 ? height - 390 : 1);
        scroll.push_back(TimeMs([&] { Markdown_Blit(view); }));
    }
    BenchPrintf("render 2000 lines (%d px high): %.2f ms\n", height, Median(render));
    BenchPrintf("one scroll step: %.3f ms\n", Median(scroll));
    return 0;
}
