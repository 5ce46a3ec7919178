// A plug-in for the loader's test: one entry point.
extern "C" int KyrPluginProbe() {
  return 42;
}
