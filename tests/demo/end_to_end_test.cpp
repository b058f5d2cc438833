// The real demo as a person uses it, each test on an X display of its own: the window,
// the first picture, the panel's controls, live editing of the shader files, a compile
// error, and a window squeezed to the panel's height.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "demo/demo.h"
#include "panel/panel.h"
#include "tests/demo/demo_session.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"

namespace {

bool isMagenta(const unsigned char *p) { return p[2] > 80 && abs(p[0] - p[2]) < 40 && p[1] + 60 < p[2]; }
bool isGreen(const unsigned char *p) { return p[1] > 80 && p[0] + 40 < p[1] && p[2] + 40 < p[1]; }
bool isYellow(const unsigned char *p) { return p[0] > 80 && p[1] > 80 && p[2] + 40 < p[1]; }
bool isRed(const unsigned char *p) { return p[0] > 80 && p[1] + 40 < p[0] && p[2] + 40 < p[0]; }

// Where the demo's controls are: the same panel built without a window gives each
// control's place, and the demo's panel window sits at its window's top-left corner.
const GLUI &panelLayout() {
    static GLUI *layout = nullptr;
    if (!layout) {
        layout = new GLUI(0, GLUI_SUBWINDOW_TOP);
        add_panel_controls(layout);
    }
    return *layout;
}
const GLUI_Control *panelControl(int i) { return panelLayout().controls()[i]; }
enum { xSpinner = 0, zoomSpinner = 1, specSpinner = 2, modelList = 4, modeList = 5,
       modelBall = 7, viewBall = 9, lightBall = 11 };

// The open list's items: white, or grey where one is highlighted.
bool isListItem(const unsigned char *p) { return p[0] >= 180 && p[0] == p[1] && p[1] == p[2]; }

// Opens a list box with a click and, once the list shows, clicks its item `index`; returns
// once the list has closed.
void choose(const DemoSession &demo, int list, int index, int count) {
    PanelRect items = static_cast<const GLUI_Listbox *>(panelControl(list))->popup_rect();
    const int x = items.x + items.w - 10, y = items.y + items.h - 4;  // in the last item
    demo.click(items.x + items.w / 2, items.y - 6);
    EXPECT_TRUE(demo.waitForPixel(x, y, isListItem)) << "the list did not open";
    int itemH = (items.h - 2) / count;
    demo.click(items.x + 20, items.y + 1 + index * itemH + itemH / 2);
    EXPECT_TRUE(demo.waitForPicture([&](const Picture &p) { return x < p.width && y < p.height && !isListItem(p.at(x, y)); }))
        << "the list did not close";
}

// Clicks a spinner's text field, types the text and Enter.
void typeInto(const DemoSession &demo, int spinner, const std::string &text) {
    const PanelRect &r = panelControl(spinner)->rect();
    demo.click(r.x + r.w - 30, r.y + 7);
    demo.type(text);
}

// Drags across a rotation ball (the square at the right of the control).
void turnBall(const DemoSession &demo, int ball) {
    const PanelRect &r = panelControl(ball)->rect();
    int x = r.x + r.w - r.h / 2, y = r.y + r.h / 2;
    demo.drag(x - 8, y - 4, x + 8, y + 6);
}

// Replaces a shader file at once, as an editor that saves by renaming does, so the demo
// never reads it half-written.
void replaceFile(const std::string &path, const std::string &text) {
    writeFile(path + ".new", text);
    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
}

class DemoEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(binPath("lighting_demo").c_str(), X_OK) != 0) GTEST_SKIP() << "lighting_demo not built";
    }
};

TEST_F(DemoEndToEnd, WindowPanelAndFirstPicture) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty()) << demo.err();
    EXPECT_EQ(shellOutput("xdotool getwindowname " + demo.window), "GLSL Lighting Demo");
    std::string info = shellOutput("xwininfo -id " + demo.window);
    EXPECT_NE(info.find("Width: 800\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 600\n"), std::string::npos) << info;

    Picture p = demo.screenshot();
    ASSERT_EQ(p.width, 800);
    ASSERT_EQ(p.height, 600);
    // The panel covers the top strip: none of it is the scene's background.
    EXPECT_LT(p.count(0, 0, 800, 40, isBackground), 800 * 40 / 20);
    // Below it, the scene's corners are the blue-grey background...
    for (int y : {60, 595})
        for (int x : {3, 796}) EXPECT_TRUE(isBackground(p.at(x, y))) << x << "," << y;
    // ...and the middle a lit magenta sphere with a highlight near its centre.
    EXPECT_TRUE(isMagenta(p.at(sphereX, sphereY + 60)));
    EXPECT_TRUE(isMagenta(p.at(sphereX - 60, sphereY)));
    EXPECT_GT(p.count(sphereX - 100, sphereY - 100, sphereX + 100, sphereY + 100, isMagenta), 20000);
    int brightest = 0;
    for (int y = sphereY - 30; y < sphereY + 30; y++)
        for (int x = sphereX - 30; x < sphereX + 30; x++) brightest = std::max(brightest, (int)p.at(x, y)[1]);
    EXPECT_GT(brightest, 150) << "no specular highlight";
    EXPECT_TRUE(demo.running());
    EXPECT_EQ(demo.err(), "");
}

TEST_F(DemoEndToEnd, EditingTheFragmentShaderChangesTheNextFrames) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    EXPECT_TRUE(isMagenta(demo.screenshot().at(sphereX, sphereY + 60)));
    replaceFile(demo.dir + "/fragment.txt", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, isGreen));
    Picture p = demo.screenshot();
    EXPECT_TRUE(isBackground(p.at(3, 595)));
    EXPECT_TRUE(demo.running());
}

// Writes text into the open file fd in two halves, `pause` microseconds apart.
void writeInHalves(int fd, const std::string &text, useconds_t pause) {
    size_t half = text.size() / 2;
    ASSERT_EQ(write(fd, text.data(), half), (ssize_t)half);
    usleep(pause);
    ASSERT_EQ(write(fd, text.data() + half, text.size() - half), (ssize_t)(text.size() - half));
}

// Saves the way an editor that writes in place does: the file is emptied, then written
// in two halves a few milliseconds apart.
void saveInPlace(const std::string &path, const std::string &text) {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    writeInHalves(fd, text, 2000);
    close(fd);
}

// The same on a busy machine: the writer stalls 0.4 s between its two writes.
void saveInPlaceWithAStall(const std::string &path, const std::string &text) {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    writeInHalves(fd, text, 400000);
    close(fd);
}

// Creates the file anew, in two halves 2 ms apart.
void createInHalves(const std::string &path, const std::string &text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    writeInHalves(fd, text, 2000);
    close(fd);
}

// The file is deleted, then created again and written.
void deleteAndCreate(const std::string &path, const std::string &text) {
    ASSERT_EQ(unlink(path.c_str()), 0);
    usleep(50000);
    createInHalves(path, text);
}

// The old file is renamed aside as a backup, then the new text copied into its place.
void renameAsideAndCopyBack(const std::string &path, const std::string &text) {
    ASSERT_EQ(rename(path.c_str(), (path + "~").c_str()), 0);
    usleep(50000);
    createInHalves(path, text);
}

// An autosave or a script: 8 s of in-place saves, 70 a second, of texts that alternate
// with the file's own, the last one `text`.
void saveContinuously(const std::string &path, const std::string &text) {
    const std::string other = readFile(path);
    const int saves = 8 * 70;
    double start = monotonicSeconds();
    for (int i = 0; i < saves; i++) {
        saveInPlace(path, (saves - 1 - i) % 2 ? other : text);
        double next = start + (i + 1) / 70.0, now = monotonicSeconds();
        if (next > now) usleep((useconds_t)((next - now) * 1e6));
    }
}

// Every style of save, by the way the editors and scripts students use write a file.
const struct Writer {
    const char *name;
    void (*save)(const std::string &path, const std::string &text);
} writers[] = {
    {"atomic rename", replaceFile},
    {"in place, halves 2 ms apart", saveInPlace},
    {"in place, 0.4 s stall between the writes", saveInPlaceWithAStall},
    {"delete and create", deleteAndCreate},
    {"rename aside and copy back", renameAsideAndCopyBack},
    {"8 s of in-place saves at 70 a second", saveContinuously},
};

const std::string greenFragment = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
const std::string yellowFragment = "void main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }\n";

// However it is saved, a real typo still ends the demo with the compile messages.
TEST_F(DemoEndToEnd, SyntaxErrorEndsTheDemoWithTheCompileMessages) {
    if (!onOwnDisplay()) return;
    const std::string broken = "void main() { gl_FragColor = vec4(1.0) }\n";
    for (const Writer &w : writers) {
        if (w.save == saveContinuously) continue;  // its last text is the one that counts
        SCOPED_TRACE(w.name);
        DemoSession demo;
        ASSERT_FALSE(demo.window.empty());
        w.save(demo.dir + "/fragment.txt", broken);
        int status = demo.waitForEnd(20);
        ASSERT_NE(status, -1) << "the demo kept running";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
        std::string out = demo.out(), err = demo.err();
        EXPECT_EQ(out, "Compile error on program: " + broken + "\n");
        EXPECT_EQ(err.rfind("FATAL OpenGL Error in compilation of GLSL code:: ", 0), 0u) << err;
        EXPECT_NE(err.find("error"), std::string::npos) << err;
    }
}

// No style of save ends the demo or is reported as a failure, in either mode, and each
// save shows.
void everySaveShows(bool keepGoing) {
    if (keepGoing) setenv("GLSL_DEMO_KEEP_GOING", "1", 1);
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    bool green = true;
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        w.save(demo.dir + "/fragment.txt", green ? greenFragment : yellowFragment);
        EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, green ? isGreen : isYellow));
        ASSERT_TRUE(demo.running()) << demo.out() << demo.err();
        EXPECT_EQ(demo.err(), "");
        green = !green;
    }
    EXPECT_EQ(demo.out().find("rror"), std::string::npos) << demo.out();
    unsetenv("GLSL_DEMO_KEEP_GOING");
}

TEST_F(DemoEndToEnd, EveryStyleOfSaveShowsByDefault) {
    if (!onOwnDisplay()) return;
    everySaveShows(false);
}

TEST_F(DemoEndToEnd, EveryStyleOfSaveShowsInKeepGoingMode) {
    if (!onOwnDisplay()) return;
    everySaveShows(true);
}

// Saved in place over and over, with the frames reading the file all the while: no frame
// compiles a half-written file, and every save shows.
TEST_F(DemoEndToEnd, InPlaceSavesNeverEndTheDemo) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    const std::string lit = readFile(demo.dir + "/fragment.txt");
    for (int i = 0; i < 24 && demo.running(); i++) {
        saveInPlace(demo.dir + "/fragment.txt", i % 2 ? lit : greenFragment);
        usleep(150000);
    }
    demo.settle();
    ASSERT_TRUE(demo.running()) << demo.out() << demo.err();
    EXPECT_EQ(demo.err(), "");
    EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, isMagenta));
    saveInPlace(demo.dir + "/fragment.txt", greenFragment);
    EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, isGreen));
}

// The dark band that keep-going mode draws along the scene's bottom, under its error line.
bool isAlarm(const unsigned char *p) { return abs(p[0] - 77) <= 3 && p[1] <= 3 && p[2] <= 3; }
int alarmPixels(const Picture &p) { return p.count(0, p.height - 30, p.width / 2, p.height, isAlarm); }

// WCAG's relative luminance of an sRGB pixel, and the contrast of two.
double luminance(const unsigned char *p) {
    double l = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; i++) {
        double c = p[i] / 255.0;
        l += weight[i] * (c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4));
    }
    return l;
}
double contrast(const unsigned char *a, const unsigned char *b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The error line reads well: every pixel of the bottom rows is either the band or text
// that stands out from it by at least 4.5:1, and there is text.
void expectLegibleErrorLine(const Picture &p) {
    const unsigned char band[3] = {77, 0, 0};
    int text = 0, other = 0;
    for (int y = p.height - 20; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            if (isAlarm(p.at(x, y))) continue;
            (contrast(p.at(x, y), band) >= 4.5 ? text : other)++;
        }
    EXPECT_GT(text, 100);
    EXPECT_EQ(other, 0);
}

size_t occurrences(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// With GLSL_DEMO_KEEP_GOING=1 a typo is reported once and shown on the scene, the last
// program that built goes on drawing, and the first good save brings the picture back;
// the same for a missing file.
TEST_F(DemoEndToEnd, KeepGoingSurvivesATypoAndAMissingFile) {
    if (!onOwnDisplay()) return;
    setenv("GLSL_DEMO_KEEP_GOING", "1", 1);
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    EXPECT_EQ(alarmPixels(demo.screenshot()), 0);

    const std::string broken = "void main() { gl_FragColor = vec4(1.0) }\n";
    replaceFile(demo.dir + "/fragment.txt", broken);
    demo.settle(1.0);
    ASSERT_TRUE(demo.running()) << demo.err();
    EXPECT_TRUE(demo.waitForPicture([](const Picture &q) { return alarmPixels(q) > 50; }));
    Picture p = demo.screenshot();
    EXPECT_TRUE(isMagenta(p.at(sphereX, sphereY + 60)));
    EXPECT_GT(alarmPixels(p), 50);
    expectLegibleErrorLine(p);
    // The source as compiled, numbered, and the log with the file's name on every line.
    EXPECT_EQ(occurrences(demo.out(), "Compile error on program: fragment.txt\n   1 | " + broken), 1u) << demo.out();
    EXPECT_EQ(demo.err().rfind("fragment.txt: 0:1(", 0), 0u) << demo.err();
    EXPECT_EQ(occurrences(demo.err(), ": error: syntax error, unexpected '}'"), 1u) << demo.err();
    EXPECT_EQ(demo.err().find("FATAL"), std::string::npos) << demo.err();

    replaceFile(demo.dir + "/fragment.txt", greenFragment);
    EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, isGreen));
    p = demo.screenshot();
    EXPECT_EQ(alarmPixels(p), 0);
    EXPECT_NE(demo.out().find("vertex.txt and fragment.txt build again\n"), std::string::npos) << demo.out();

    std::string vertex = readFile(demo.dir + "/vertex.txt");
    ASSERT_EQ(unlink((demo.dir + "/vertex.txt").c_str()), 0);
    demo.settle(1.0);
    ASSERT_TRUE(demo.running()) << demo.err();
    EXPECT_TRUE(demo.waitForPicture([](const Picture &q) { return alarmPixels(q) > 50; }));
    p = demo.screenshot();
    EXPECT_TRUE(isGreen(p.at(sphereX, sphereY + 60)));
    EXPECT_GT(alarmPixels(p), 50);
    EXPECT_EQ(occurrences(demo.err(), "vertex.txt is missing\n"), 1u) << demo.err();

    replaceFile(demo.dir + "/vertex.txt", vertex);
    EXPECT_TRUE(demo.waitForPicture([](const Picture &q) { return alarmPixels(q) == 0; }));
    p = demo.screenshot();
    EXPECT_TRUE(isGreen(p.at(sphereX, sphereY + 60)));
    EXPECT_EQ(alarmPixels(p), 0);

    // An emptied file is named in plain words, not by the compiler's "unexpected end of file".
    replaceFile(demo.dir + "/fragment.txt", "");
    EXPECT_TRUE(demo.waitForPicture([](const Picture &q) { return alarmPixels(q) > 50; }));
    ASSERT_TRUE(demo.running()) << demo.err();
    EXPECT_EQ(occurrences(demo.err(), "fragment.txt is empty\n"), 1u) << demo.err();
    EXPECT_EQ(demo.err().find("end of file"), std::string::npos) << demo.err();
}

// A uniform declared with another type than the demo sends: keep-going mode names it and
// draws on with the last program that fitted; by default it is named, then the frame's
// last check ends the demo as before. The variable's spellings: TRUE is on, "maybe" is
// off, with a warning that names it.
TEST_F(DemoEndToEnd, AWronglyTypedUniformIsNamedInBothModes) {
    if (!onOwnDisplay()) return;
    const std::string named = "fragment.txt: uniform lightDir is declared vec3; the demo sends vec4\n";
    struct Mode {
        const char *variable;
        bool keepGoing;
    };
    for (const Mode &m : {Mode{"TRUE", true}, Mode{"maybe", false}}) {
        SCOPED_TRACE(m.variable);
        setenv("GLSL_DEMO_KEEP_GOING", m.variable, 1);
        DemoSession demo;
        ASSERT_FALSE(demo.window.empty());
        std::string lit = readFile(demo.dir + "/fragment.txt");
        std::string vec3 = lit;
        size_t at = vec3.find("uniform vec4 lightDir");
        ASSERT_NE(at, std::string::npos);
        vec3.replace(at, 21, "uniform vec3 lightDir");
        for (size_t use = vec3.find("lightDir.xyz"); use != std::string::npos; use = vec3.find("lightDir.xyz"))
            vec3.replace(use, 12, "lightDir");
        replaceFile(demo.dir + "/fragment.txt", vec3);
        if (m.keepGoing) {
            EXPECT_TRUE(demo.waitForPicture([](const Picture &q) { return alarmPixels(q) > 50; }));
            ASSERT_TRUE(demo.running()) << demo.err();
            Picture p = demo.screenshot();
            EXPECT_TRUE(isMagenta(p.at(sphereX, sphereY + 60)));
            expectLegibleErrorLine(p);
            EXPECT_EQ(demo.err(), named);
            replaceFile(demo.dir + "/fragment.txt", lit);
            EXPECT_TRUE(demo.waitForPicture([](const Picture &q) { return alarmPixels(q) == 0; }));
            EXPECT_EQ(demo.err(), named);
        } else {
            int status = demo.waitForEnd(15);
            ASSERT_NE(status, -1) << "the demo kept running";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
            EXPECT_EQ(demo.err(), named + "FATAL OpenGL Error in end draw: invalid operation\n");
            EXPECT_EQ(demo.out(), "warning: GLSL_DEMO_KEEP_GOING=maybe is neither on (1, true, yes, on) nor off "
                                  "(0, false, no, off); keep-going mode stays off\n");
        }
    }
    unsetenv("GLSL_DEMO_KEEP_GOING");
}

// Until a pair has built once there is nothing to draw with: the background and the error.
TEST_F(DemoEndToEnd, KeepGoingWithoutAGoodProgramShowsTheBackground) {
    if (!onOwnDisplay()) return;
    setenv("GLSL_DEMO_KEEP_GOING", "1", 1);
    DemoSession demo(sourcePath("demo"), "void main() { nonsense }\n");
    ASSERT_FALSE(demo.window.empty());
    ASSERT_TRUE(demo.running()) << demo.err();
    Picture p = demo.screenshot();
    EXPECT_TRUE(isBackground(p.at(sphereX, sphereY + 60)));
    EXPECT_GT(alarmPixels(p), 50);
    EXPECT_EQ(p.count(0, 50, 800, 560, isBackground), 800 * 510);
    replaceFile(demo.dir + "/fragment.txt", greenFragment);
    EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, isGreen));
}

TEST_F(DemoEndToEnd, WindowOfPanelHeightOrLessKeepsRunning) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    for (const char *size : {"800 50", "600 20", "800 300"}) {
        shellOutput("xdotool windowsize " + demo.window + " " + size);
        demo.settle(1.0);
        EXPECT_TRUE(demo.running()) << size << ": " << demo.err();
    }
    // Back at 300 rows the scene is 250 high and the sphere is drawn again.
    Picture p = demo.screenshot();
    ASSERT_EQ(p.height, 300);
    EXPECT_GT(p.count(0, 50, p.width, 300, isMagenta), 1000);
    EXPECT_EQ(demo.err(), "");
}

TEST_F(DemoEndToEnd, ChoosingEachModelOnThePanelChangesThePicture) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    struct Step {
        int model;
        bool (*colour)(const unsigned char *);
        const char *name;
    };
    const Step steps[] = {{1, isYellow, "Torus"}, {2, isRed, "9 Points"}, {3, isGreen, "Triangle Stack"},
                          {0, isMagenta, "Sphere"}};
    Picture before = demo.screenshot();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        choose(demo, modelList, s.model, 4);
        Picture after = demo.screenshot();
        EXPECT_GT(changedShare(before, after), 0.005);
        EXPECT_GT(after.count(0, 50, 800, 600, s.colour), 2000);
        if (s.model != 0) {
            EXPECT_EQ(after.count(0, 50, 800, 600, isMagenta), 0);
        }
        before = after;
    }
    EXPECT_TRUE(demo.running()) << demo.err();
}

// The nine points show every primitive kind differently; the line strip (entry 2) has
// no closing segment along the bottom, the line loop (entry 3) has one.
TEST_F(DemoEndToEnd, ChoosingEachPrimitiveOnThePanelChangesThePicture) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    choose(demo, modelList, 2, 4);
    std::vector<Picture> shots;
    for (int i = 0; i < 9; i++) {
        choose(demo, modeList, i, 9);
        // The scene with the new kind, which may come a frame after the list has closed:
        // every kind draws the points differently from the one before.
        Picture shot;
        demo.waitForPicture([&](const Picture &p) {
            shot = p;
            return p.count(0, 50, 800, 600, isRed) > 50 && (shots.empty() || changedShare(shots.back(), p) > 0.0005);
        });
        shots.push_back(shot);
        EXPECT_GT(shots.back().count(0, 50, 800, 600, isRed), 50) << render_mode_names[i];
    }
    for (int i = 0; i < 9; i++)
        for (int j = i + 1; j < 9; j++)
            EXPECT_GT(changedShare(shots[i], shots[j]), 0.0005) << render_mode_names[i] << " vs " << render_mode_names[j];
    // (0.15, 0) lies on the loop's closing segment only.
    const int bottomX = 465, bottomY = 325;
    EXPECT_TRUE(isBackground(shots[2].at(bottomX, bottomY)));
    EXPECT_TRUE(isRed(shots[3].at(bottomX, bottomY)));
    // Ten-pixel points: nine small squares only.
    EXPECT_LT(shots[0].count(0, 50, 800, 600, isRed), 9 * 100 + 50);
    EXPECT_TRUE(demo.running()) << demo.err();
}

// A save that stays under way (its writer rewrites the same first half now and then) holds
// nothing up: a resize shows at once, with the scene cleared by default (there is nothing
// new to draw) and the kept program in keep-going mode; the end of the save brings the new
// text. Nothing is reported meanwhile.
TEST_F(DemoEndToEnd, ASaveUnderWayHoldsNothingUp) {
    if (!onOwnDisplay()) return;
    for (bool keepGoing : {false, true}) {
        SCOPED_TRACE(keepGoing ? "keep-going" : "default");
        if (keepGoing) setenv("GLSL_DEMO_KEEP_GOING", "1", 1);
        DemoSession demo;
        ASSERT_FALSE(demo.window.empty());
        EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, isMagenta));
        int fd = open((demo.dir + "/fragment.txt").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        const std::string half = greenFragment.substr(0, greenFragment.size() / 2);
        std::atomic<bool> finished{false};
        std::thread writer([&] {
            while (!finished) {
                EXPECT_EQ(pwrite(fd, half.data(), half.size(), 0), (ssize_t)half.size());
                usleep(200000);
            }
        });
        shellOutput("xdotool windowsize " + demo.window + " 600 500");
        // The scene is now 600 x 450 below the panel; the sphere's centre moved with it.
        const int x = 336, y = 300;
        EXPECT_TRUE(demo.waitForPicture([&](const Picture &p) {
            return p.width == 600 && p.height == 500 && (keepGoing ? isMagenta : isBackground)(p.at(x, y)) &&
                   isBackground(p.at(590, 490));
        }));
        finished = true;
        writer.join();
        const std::string rest = greenFragment.substr(half.size());
        ASSERT_EQ(pwrite(fd, rest.data(), rest.size(), half.size()), (ssize_t)rest.size());
        close(fd);
        EXPECT_TRUE(demo.waitForPixel(x, y, isGreen));
        ASSERT_TRUE(demo.running()) << demo.err();
        EXPECT_EQ(demo.out() + demo.err(), "");
    }
    unsetenv("GLSL_DEMO_KEEP_GOING");
}

// GLSL_DEMO_REDRAW=on-change, alone and with keep-going mode: the first picture, a save
// and the panel's input show; in between the demo draws nothing and sleeps (redrawing
// without pause takes more than a core here). A value it does not know is warned about.
TEST_F(DemoEndToEnd, OnChangeModeDrawsOnlyWhenSomethingChanges) {
    if (!onOwnDisplay()) return;
    setenv("GLSL_DEMO_REDRAW", "on-change", 1);
    for (const char *keepGoing : {"0", "1"}) {
        SCOPED_TRACE(keepGoing);
        setenv("GLSL_DEMO_KEEP_GOING", keepGoing, 1);
        DemoSession demo;
        ASSERT_FALSE(demo.window.empty());
        EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, isMagenta));
        double before = demo.cpuSeconds();
        demo.settle(2);
        EXPECT_LT(demo.cpuSeconds() - before, 0.4) << "not idle";
        saveInPlace(demo.dir + "/fragment.txt", greenFragment);
        EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, isGreen));
        replaceFile(demo.dir + "/fragment.txt", readFile(sourcePath("demo/fragment.txt")));
        EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY + 60, isMagenta));
        Picture still = demo.screenshot();
        turnBall(demo, lightBall);
        EXPECT_TRUE(demo.waitForPicture([&](const Picture &p) { return changedShare(still, p) > 0.002; }));
        ASSERT_TRUE(demo.running()) << demo.err();
        EXPECT_EQ(demo.out() + demo.err(), "");
    }
    unsetenv("GLSL_DEMO_KEEP_GOING");
    setenv("GLSL_DEMO_REDRAW", "sometimes", 1);
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    EXPECT_EQ(demo.out(), "warning: GLSL_DEMO_REDRAW=sometimes is not a choice; the demo redraws without pause "
                          "(GLSL_DEMO_REDRAW=on-change draws only when something changes)\n");
    EXPECT_TRUE(demo.running());
    unsetenv("GLSL_DEMO_REDRAW");
}

TEST_F(DemoEndToEnd, TurningARotationBallChangesThePicture) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    // The sphere looks the same however it turns, so its ball is tried on the torus.
    struct Step {
        int ball, model;
        const char *name;
    };
    for (const Step &s : {Step{viewBall, 0, "View"}, Step{lightBall, 0, "Light"}, Step{modelBall, 1, "Model"}}) {
        SCOPED_TRACE(s.name);
        if (s.model) choose(demo, modelList, s.model, 4);
        Picture before = demo.screenshot();
        turnBall(demo, s.ball);
        EXPECT_GT(changedShare(before, demo.screenshot()), 0.002);
    }
    EXPECT_TRUE(demo.running()) << demo.err();
}

// Typed values beyond a spinner's limits are clamped: 12 in "Zoom:" draws exactly what
// 10 does (the sphere then fills the view), and -1 in "X:" what 0 does.
TEST_F(DemoEndToEnd, TypedSpinnerValuesAreClampedToTheirLimits) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    Picture start = demo.screenshot();
    typeInto(demo, xSpinner, "-1");
    EXPECT_LT(changedShare(start, demo.screenshot()), 0.0005);
    typeInto(demo, xSpinner, "1");
    Picture bright = demo.screenshot();
    EXPECT_GT(changedShare(start, bright), 0.02);  // full ambient light
    typeInto(demo, xSpinner, "0");

    typeInto(demo, zoomSpinner, "12");
    Picture twelve = demo.screenshot();
    EXPECT_EQ(twelve.count(0, 50, 800, 600, isBackground), 0);
    typeInto(demo, zoomSpinner, "10");
    EXPECT_LT(changedShare(twelve, demo.screenshot()), 0.0005);
    typeInto(demo, zoomSpinner, "5");
    EXPECT_GT(changedShare(twelve, demo.screenshot()), 0.01);
    EXPECT_TRUE(demo.running()) << demo.err();
}

TEST_F(DemoEndToEnd, DriverWithoutShaderObjectsEndsWithAMessage) {
    if (!onOwnDisplay()) return;
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_shader_objects", 1);
    ProcessResult r = runProcess({binPath("lighting_demo")});
    unsetenv("MESA_EXTENSION_OVERRIDE");
    EXPECT_TRUE(r.aborted());
    // (Mesa may add a warning of its own about the override.)
    EXPECT_NE(r.err.find("FATALITY: OpenGL Error in start-up: the GL driver offers no ARB shader objects with "
                         "vertex and fragment shaders\n"),
              std::string::npos)
        << r.err;
}

// scripts/demo without a display: it runs the demo on a virtual display of its own, in
// the folder it is given, else in the current directory when that holds a shader pair,
// else in demo/ (saying which and why), and saves a screenshot whose path it prints.
// --keep-going carries a typo, --on-change the first picture; a shader cache that cannot be written, whether HOME or
// XDG_CACHE_HOME places it, is replaced by one under build/.
TEST(DemoScript, ScreenshotWithoutADisplayUsesTheShadersAtHand) {
    std::string repo = sourcePath();
    char scriptBin[PATH_MAX], testBin[PATH_MAX];
    if (!realpath((repo + "/build/bin/lighting_demo").c_str(), scriptBin) ||
        !realpath(binPath("lighting_demo").c_str(), testBin) || std::string(scriptBin) != testBin)
        GTEST_SKIP() << "scripts/demo runs build/bin/lighting_demo, which is not the binary under test";

    // A pair that shows red and green swapped: the sphere turns from magenta to green-blue.
    std::string own = makeTempDir(), bare = makeTempDir(), half = makeTempDir(), typo = makeTempDir();
    std::string src = repo + "/demo/";
    writeFile(own + "/vertex.txt", readFile(src + "vertex.txt"));
    std::string fragment = readFile(src + "fragment.txt");
    size_t at = fragment.find("gl_FragColor = vec4(lit, baseColour.a);");
    ASSERT_NE(at, std::string::npos);
    writeFile(own + "/fragment.txt", fragment.replace(at, 39, "gl_FragColor = vec4(lit.g, lit.r, lit.b, 1.0);"));
    writeFile(half + "/fragment.txt", readFile(src + "fragment.txt"));
    writeFile(typo + "/vertex.txt", readFile(src + "vertex.txt"));
    writeFile(typo + "/fragment.txt", "void main() { gl_FragColor = vec4(1.0) }\n");

    auto swapped = [](const unsigned char *p) { return p[1] > 120 && p[2] > 120 && p[0] < 60; };
    std::string ownName = own.substr(own.rfind('/') + 1), ownParent = own.substr(0, own.rfind('/'));

    struct Case {
        std::string dir;                       // where the script is started
        std::string folder;                    // its argument, if any
        std::vector<std::string> options;
        const char *home;                      // HOME for the run, or null to keep it
        const char *cacheHome;                 // XDG_CACHE_HOME for the run: null keeps it, "" unsets it
        int status;                            // exit status of the script
        std::vector<std::string> said;         // standard error holds these lines
        bool (*colour)(const unsigned char *);  // at the sphere, when there is a shot
    };
    const std::string running = "demo: running in ";
    const Case cases[] = {
        {own, "", {}, nullptr, nullptr, 0, {running + own + ", which holds vertex.txt and fragment.txt\n"}, swapped},
        {bare, "", {}, nullptr, nullptr, 0,
         {running + repo + "/demo with the default shaders: " + bare + " holds neither vertex.txt nor fragment.txt\n"},
         isMagenta},
        // The folder wins over the pair at hand, and counts from where the script starts.
        {own, repo + "/demo", {}, nullptr, nullptr, 0, {running + repo + "/demo, the folder given\n"}, isMagenta},
        {ownParent, ownName, {}, nullptr, nullptr, 0, {running + own + ", the folder given\n"}, swapped},
        {half, "", {}, "/dev/null", "", 0,
         {running + repo + "/demo with the default shaders: " + half + " has fragment.txt but no vertex.txt\n",
          "demo: the Mesa shader cache /dev/null/.cache/mesa_shader_cache cannot be written; using " + repo +
              "/build/mesa_shader_cache\n"},
         isMagenta},
        {own, "", {}, nullptr, "/dev/null/cache", 0,
         {"demo: the Mesa shader cache /dev/null/cache/mesa_shader_cache cannot be written; using " + repo +
          "/build/mesa_shader_cache\n"},
         swapped},
        {typo, "", {"--keep-going"}, nullptr, nullptr, 0,
         {running + typo + ", which holds vertex.txt and fragment.txt (keep-going mode)\n"}, isBackground},
        {typo, "", {}, nullptr, nullptr, 1, {"demo: the demo ended before the screenshot\n"}, nullptr},
        {own, "", {"--on-change", "--keep-going"}, nullptr, nullptr, 0,
         {running + own + ", which holds vertex.txt and fragment.txt (keep-going mode, drawing on change)\n"}, swapped},
    };
    const char *display = getenv("DISPLAY");
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("MESA_SHADER_CACHE_DIR");
    setenv("DEMO_BUILT", "1", 1);  // the build is ours already
    setenv("DEMO_SECONDS", "2", 1);
    // Each run has a virtual display of its own, so a few go at once; HOME, XDG_CACHE_HOME
    // and the shot's path are set for each run alone.
    const size_t runs = sizeof cases / sizeof cases[0];
    std::vector<ProcessResult> results(runs);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < runs;) {
            const Case &c = cases[i];
            std::string shot = bare + "/shot" + std::to_string(i) + ".png";
            std::vector<std::string> argv = {"/usr/bin/env"};
            if (c.cacheHome && !*c.cacheHome) argv.insert(argv.end(), {"-u", "XDG_CACHE_HOME"});
            argv.push_back("DEMO_SCREENSHOT=" + shot);
            if (c.home) argv.push_back(std::string("HOME=") + c.home);
            if (c.cacheHome && *c.cacheHome) argv.push_back(std::string("XDG_CACHE_HOME=") + c.cacheHome);
            argv.insert(argv.end(), {"/bin/bash", repo + "/scripts/demo"});
            argv.insert(argv.end(), c.options.begin(), c.options.end());
            if (!c.folder.empty()) argv.push_back(c.folder);
            results[i] = runProcess(argv, false, c.dir);
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; w++) workers.emplace_back(worker);
    for (std::thread &w : workers) w.join();
    for (size_t i = 0; i < runs; i++) {
        const Case &c = cases[i];
        const ProcessResult &r = results[i];
        SCOPED_TRACE(c.dir + " " + c.folder + " " + c.said[0]);
        std::string shot = bare + "/shot" + std::to_string(i) + ".png";
        EXPECT_TRUE(r.exited(c.status)) << r.out << r.err;
        for (const std::string &line : c.said) EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
        if (!c.colour) continue;
        // The path comes last (keep-going mode prints the failing source before it).
        ASSERT_GE(r.out.size(), shot.size() + 1);
        EXPECT_EQ(r.out.substr(r.out.size() - shot.size() - 1), shot + "\n");
        Picture p = loadPicture(shot);
        ASSERT_EQ(p.width, 800);
        ASSERT_EQ(p.height, 600);
        EXPECT_TRUE(isBackground(p.at(400, 100)));
        EXPECT_TRUE(c.colour(p.at(sphereX, sphereY + 60)));
        EXPECT_EQ(alarmPixels(p) > 50, c.colour == isBackground);  // a typo is shown
    }
    // A folder without a pair is refused before anything runs, naming the missing file.
    ProcessResult r = runProcess({"/bin/bash", repo + "/scripts/demo", bare}, false, own);
    EXPECT_TRUE(r.exited(2));
    EXPECT_EQ(r.err, "demo: " + bare + " has no vertex.txt\n");
    unsetenv("DEMO_BUILT");
    unsetenv("DEMO_SECONDS");
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
