// The framework's private state, with its start values.
#include "ogl/framework_internal.h"

namespace ogl_detail {

oglOptions myCfg;  // the defaults until oglSetup copies the application's options
oglController *myCtl = nullptr;
oglDrawable *myScene = nullptr;
double avgTime = 0;
oglReadback rb;  // destroyed at process exit, which deletes its texture and buffer
int main_window = 0;

}  // namespace ogl_detail
