// The GLSL lighting demo: its live variables (written by the panel, read every frame),
// the scene object, the window callbacks and the four models.
#ifndef DEMO_DEMO_H
#define DEMO_DEMO_H

#include <string>
#include <vector>

#include "ruv/matrix.h"

// Live variables. The panel writes them; mainObject_t::draw reads them every frame.
extern float spin_x;       // panel "X:", 0..1
extern float spin_y;       // nothing writes it; always 0
extern float zoom;         // panel "Zoom:", 0..10
extern float specExp;      // panel "SpecExp:", 0..1000
extern int model_mode;     // index into demo_models and model_mode_names
extern int render_mode;    // index into render_mode_names and render_mode_enums
extern int win_w, win_h;   // scene viewport size, set by main_reshape
extern ruv::mat4 modelMat;   // panel rotation "Model:"
extern ruv::mat4 viewMat;    // panel rotation "View:"
extern ruv::mat4 light1Mat;  // panel rotation "Light:"

// The model list: names and drawing routines in panel order, ended by an entry with a
// null name. model_mode_names holds the same names for the list box; both are written
// only by add_model_file, which appends the user's model and starts on it. Before the
// panel is made, GLUT thread.
struct demoModel {
    const char *name;
    void (*draw)();
};
extern demoModel demo_models[];
extern const char *model_mode_names[];
int demo_model_count();
// Loads an OBJ file as a fifth model and starts on it, drawn as GL_TRIANGLES; on
// failure (or when a file is loaded already) prints one line naming the file and
// returns false, leaving the list and the panel's start as they were.
bool add_model_file(const char *path);
// add_model_file with GLSL_DEMO_MODEL, when it is set and not empty.
void add_model_from_environment();

// The render list is not in GL enum order, so render_mode_enums[i] is the primitive
// kind of entry i.
extern const char *render_mode_names[];
extern const int render_mode_enums[];

// The scene: builds the program from vertex.txt and fragment.txt, sets the uniforms and
// draws the chosen model. One exists, made by main.
class mainObject_t {
public:
    void draw();
};
extern mainObject_t *mainObject;

ruv::mat4 transpose(const ruv::mat4 &m);

// Extras for shaders that ask for them; a program that declares neither uniform sees no
// change. set_time_uniform sets "time" (seconds since the demo started, a float) when
// `program` (current) declares it; scene_uses_time tells whether the last frame's
// program did, i.e. whether the picture changes by itself.
// scene_texture is the image of GLSL_DEMO_TEXTURE, else ./texture.png, uploaded on the
// first call (a failure is reported once and gives null); owned here for the demo's
// lifetime. bind_scene_texture binds it to unit 0, sets "tex" to 0 when declared and
// sets send_texcoords; unbind_scene_texture undoes both. Without a texture both do
// nothing. GL context current, GLUT thread.
class oglTexture;
void set_time_uniform(unsigned int program);
bool scene_uses_time();
oglTexture *scene_texture();
void bind_scene_texture(unsigned int program);
void unbind_scene_texture();

// The picture key: `p` over the scene asks for a picture, which the display callback
// takes after drawing (save_picture_if_asked): the scene's viewport as the next free
// picture-NNN.png in the working folder, never overwriting a file. GLUT thread.
void main_keyboard(unsigned char key, int x, int y);
void save_picture_if_asked();
// Writes the scene area (0, 0, win_w, win_h) of the current read buffer as the next free
// picture-NNN.png (001 to 999) and prints "Saved <name> (<w> x <h>)"; returns the name,
// or "" after printing why it could not.
std::string save_picture();

// Keep-going mode (environment GLSL_DEMO_KEEP_GOING=1, true, yes or on, read once; any
// other value but 0, false, no, off or empty is warned about): keep_going_program builds
// the files and gives the program to draw with, the last one that built and whose
// uniforms fit (owned by the mode, null if none has yet), reporting each distinct failure
// once with its file's name; keep_going_overlay draws the first error, with its line, on a
// dark band along the scene's bottom while the files fail. GL context current, GLUT thread.
class oglProgramObject;
bool keep_going_mode();
oglProgramObject *keep_going_program();
void keep_going_overlay();

// A uniform of the seven that the program declares with a type its set does not load:
// message is "fragment.txt: uniform lightDir is declared vec3; the demo sends vec4" (the
// files that declare it in front); shown is the window line, with the declarations' line
// numbers and the first one's source text: "fragment.txt line 7: uniform ... -- uniform
// vec3 lightDir;".
struct UniformMismatch {
    std::string message;
    std::string shown;
};
// One per such uniform, none when all fit or are not declared. The program's GL context
// current, GLUT thread.
std::vector<UniformMismatch> uniform_mismatches(const oglProgramObject &p);
// Prints each mismatch's message on standard error (the same ones only once).
void report_uniform_mismatches(const oglProgramObject &p);

// When the working directory lacks a shader file and the demo runs from an installation
// that holds the default pair, says on standard error where that pair is and how to copy
// it. Nothing otherwise.
void say_where_the_default_pair_is();

// A shader file was being saved at the last build, so that its failure, if any, could not
// be believed yet; the frame then drew nothing new (frame_kept: main_display does not swap
// and the previous picture stays, unless the window was resized since, when the cleared
// scene is shown) or drew with keep-going mode's program. Set by mainObject_t::draw.
// GLUT thread.
extern bool shader_files_saving;
extern bool frame_kept;

// The redraw mode (environment GLSL_DEMO_REDRAW, read once): unset, empty or "always"
// redraws without pause; "on-change" draws only when a shader file was saved, when GLUT
// or the panel asks, and while changes_by_itself says the program needs it; any other
// value is warned about and redraws without pause. start_redraw_mode installs the
// on-change mode's idle callback for the main window, which sleeps until the window system
// or a shader file has news (at most 10 ms, so that GLUT's timers run). GLUT thread.
bool redraw_on_change();
bool changes_by_itself(const oglProgramObject &program);
void start_redraw_mode(int window);

// Window callbacks of the main window.
void main_display();
void main_reshape(int w, int h);

// The demo's own fatal GL check: "FATALITY: OpenGL Error in <where>: <what>", then abort.
void Check(const char *where);
[[noreturn]] void Exit(const char *where, const char *what);

// The control panel (needs the panel library): make_list adds one list box whose item
// ids are the names' indices; make_panel puts the panel along the top of the window and
// add_panel_controls fills it, control by control.
class GLUI;
void make_list(GLUI *glui, const char *label, int *live, const char *names[]);
void make_panel(int window);
void add_panel_controls(GLUI *glui);

// Models, sent inside an open glBegin block (the torus closes and reopens it). While
// send_texcoords is set (the scene sets it while a texture is bound) the sphere, the
// stack and a model file that has them send a texture coordinate before every vertex.
extern bool send_texcoords;
void drawSphere();
void drawTorus();
void drawPoints();
void drawStack();

#endif
