/* Preloaded into the processes of a sanitizer run: dlclose does nothing, so that the
   GL driver, which is unloaded at exit before the leak check runs, is still mapped then
   and its frames carry its name for the suppressions. */
int dlclose(void *handle) {
    (void)handle;
    return 0;
}
