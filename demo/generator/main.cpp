// demo_generator OUTDIR TTF_FONT: builds the demo game "The Garden Key" into
// OUTDIR: its pictures (drawn here), the project demo.kpf (made through the
// game schema and saved as XML) and entries.txt, the list from which the
// build packs demo.kes with kestool.
#include <cstdio>
#include <filesystem>

#include "demoGame.h"
#include "demoProject.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: demo_generator OUTDIR TTF_FONT\n");
    return 2;
  }
  TDemoProject demo{std::filesystem::path(argv[1])};
  TDemoContext context;
  context.trueTypeFontFile = argv[2];
  context.titleLettering = TLettering::Open(context.trueTypeFontFile, 40);
  if (!context.titleLettering) {
    std::fprintf(stderr, "demo_generator: cannot read the font %s\n", argv[2]);
    return 1;
  }

  BuildGameSettings(demo, context);
  BuildLoadingScreen(demo, context);
  BuildFonts(demo, context);
  BuildCursors(demo, context);
  BuildCommandBar(demo, context);
  BuildScenes(demo, context);
  BuildKeyItem(demo, context);
  BuildStudyObjects(demo, context);
  BuildGardenObjects(demo, context);
  BuildHero(demo, context);
  BuildGardener(demo, context);
  BuildCrystal(demo, context);
  BuildStartAction(demo, context);

  if (!demo.Save()) {
    std::fprintf(stderr, "demo_generator: cannot write the project into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
