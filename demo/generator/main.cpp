// demo_generator OUTDIR TTF_FONT: builds the demo game "The Garden Key" into
// OUTDIR: its pictures (drawn here), its sounds (synthesised here), the
// project demo.kpf (made through the
// game schema and saved as XML) and entries.txt, the list from which the
// build packs demo.kes with kestool; and the same game as the editor project
// demoEditor.kpf, which refers to the pictures, the sounds, the model and
// the font as plain files.
#include <cstdio>
#include <filesystem>

#include "demoGame.h"
#include "demoProject.h"

namespace {

// Builds the whole game into the project and saves it; answers the exit status.
int BuildDemo(TDemoProject& demo, const char* outputDirectory, const char* fontFile) {
  TDemoContext context;
  context.trueTypeFontFile = fontFile;
  context.titleLettering = TLettering::Open(context.trueTypeFontFile, 40);
  if (!context.titleLettering) {
    std::fprintf(stderr, "demo_generator: cannot read the font %s\n", fontFile);
    return 1;
  }

  BuildGameSettings(demo, context);
  BuildLoadingScreen(demo, context);
  BuildFonts(demo, context);
  BuildCursors(demo, context);
  BuildCommandBar(demo, context);
  BuildScenes(demo, context);
  BuildSounds(demo, context);
  BuildKeyItem(demo, context);
  BuildStudyObjects(demo, context);
  BuildGardenObjects(demo, context);
  BuildButterflies(demo, context);
  BuildHero(demo, context);
  BuildGardener(demo, context);
  BuildCrystal(demo, context);
  BuildStartAction(demo, context);
  BuildScripts(demo, context);
  BuildKeys(demo, context);
  BuildIntro(demo, context);
  BuildMusic(demo, context);

  if (!demo.Save()) {
    std::fprintf(stderr, "demo_generator: cannot write the project into %s\n", outputDirectory);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: demo_generator OUTDIR TTF_FONT\n");
    return 2;
  }
  TDemoProject packed{std::filesystem::path(argv[1]), TDemoProject::kContainerEntries};
  if (const int status = BuildDemo(packed, argv[1], argv[2])) return status;
  TDemoProject editor{std::filesystem::path(argv[1]), TDemoProject::kPlainFiles};
  return BuildDemo(editor, argv[1], argv[2]);
}
