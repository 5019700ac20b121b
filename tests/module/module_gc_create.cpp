// GC creation and destruction: the vectors and private record a new GC
// gets, refusals, and the release of the GC's operations vector exactly
// once on every way a GC can end.
#include "support/module_fixture.h"
// After the fixture: the host headers define None, which gtest also uses.
#include "support/gc_access.h"

namespace em8::test {
namespace {

using CreateGC = ModuleFixture;

TEST_F(CreateGC, RoutesTheGCThroughTheModule) {
    GCPtr first = server::CreateGC(&root()->drawable);
    GCPtr second = server::CreateGC(&root()->drawable);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (GCPtr gc : {first, second}) {
        EXPECT_EQ(gc->funcs, &em8to24GCFuncs);
        EXPECT_EQ(gc->ops, &em8to24Ops);
        EXPECT_EQ(gc->miTranslate, 1u);
        const em8to24GCPrivRec &priv = *modulePrivOf(gc);
        EXPECT_EQ(priv.FillSpans, cfbSolidSpansGeneral);
        EXPECT_EQ(priv.SetSpans, cfbSetSpans);
        EXPECT_EQ(priv.PutImage, cfbPutImage);
        EXPECT_EQ(priv.plainOpsType, 0);
        ASSERT_NE(priv.pScreenInfo, nullptr);
        EXPECT_EQ(priv.pScreenInfo->pTargetGC, targetGC());
        EXPECT_EQ(priv.pScreenInfo->pTargetDrawable, targetDrawable());
    }
    EXPECT_EQ(modulePrivOf(first)->pScreenInfo, modulePrivOf(second)->pScreenInfo);
    EXPECT_EQ(em8to24Ops.devPrivate, 0);
    server::FreeGC(first);
    server::FreeGC(second);
}

TEST_F(CreateGC, RefusesOtherDepthsWithoutCallingTheRenderer) {
    PixmapPtr bitmap = server::CreatePixmap(screen(), 8, 8, 1);
    JournalScope journal;
    EXPECT_EQ(server::CreateGC(&bitmap->drawable), nullptr);
    EXPECT_EQ(journalCount("cfbCreateGC"), 0u);
}

TEST_F(CreateGC, RendererFailureIsPassedOn) {
    observe::faults().cfbCreateGC.arm();
    JournalScope journal;
    EXPECT_EQ(server::CreateGC(&root()->drawable), nullptr);
    EXPECT_EQ(journalCount("cfbCreateGC"), 1u);
    EXPECT_EQ(journalCount("miDestroyGCOps"), 0u);
}

TEST_F(CreateGC, SecondScreenGetsItsOwnTarget) {
    // A second screen wired the same way: its GCs name its own target.
    ScreenPtr second = server::AddScreen({});
    ASSERT_NE(second, nullptr);
    server::Target t = server::GetTarget(second);
    ASSERT_TRUE(em8to24Init(second, nullptr, &t.drawable->drawable, t.gc));
    second->CreateGC = em8to24CreateGC;
    second->DestroyGC = em8to24DestroyGC;
    GCPtr gc = server::CreateGC(&second->root->drawable);
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(modulePrivOf(gc)->pScreenInfo->pTargetGC, t.gc);
    server::FreeGC(gc);
}

// Every vector a GC held is released once, whichever state it ends in.
TEST_F(CreateGC, VectorIsReleasedExactlyOnce) {
    struct Case {
        const char *name;
        int drawables;  // 0: never validated, 1: a window, 2: a window then a pixmap
    };
    PixmapPtr pix = server::CreatePixmap(screen(), 8, 8, 8);
    for (const Case &c : {Case{"never validated", 0}, Case{"validated on a window", 1},
                          Case{"back on a pixmap", 2}}) {
        SCOPED_TRACE(c.name);
        GCPtr gc = server::CreateGC(&root()->drawable);
        if (c.drawables >= 1) server::ValidateGC(&root()->drawable, gc);
        if (c.drawables >= 2) server::ValidateGC(&pix->drawable, gc);
        GCOps *held = gc->ops;
        const long privateCopy = held->devPrivate;
        JournalScope journal;
        server::FreeGC(gc);
        journal.stop();
        std::size_t releases = 0;
        for (const auto &e : journalEntries({"miDestroyGCOps"}))
            if (e.args[0] == asArg(held)) ++releases;
        EXPECT_EQ(releases, 1u);
        // Whatever else is released is a shared vector, which stays.
        for (const auto &e : journalEntries({"miDestroyGCOps"})) {
            if (e.args[0] != asArg(held)) {
                EXPECT_EQ(e.args[1], 0);
            }
        }
        EXPECT_EQ(privateCopy, c.drawables == 1 ? 1 : 0);
        EXPECT_EQ(journalCount("cfbDestroyGC"), 1u);
    }
}

}  // namespace
}  // namespace em8::test
