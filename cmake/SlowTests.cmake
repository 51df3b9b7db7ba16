# Read by CTest: the tests that run longest start first, so none of them begins near the end of a
# parallel run and holds the whole run up. A name that no longer exists is ignored.
set_tests_properties(
  ProgramTest.ThreeKilnsComeOnlineRecordTheirChargesAndShowTheirWindows
  ProgramTest.AGatewayDownAtTheStartIsReachedByItselfOnceItComesUpWithNobodyAtTheScreen
  ProgramTest.ARunRecordedWhileTheDatabaseIsLockedIsStoredWithItsTimesOnceTheProgramIsClosedAndStartedAgain
  Gallery.RealWindowsOnAVirtualScreenShowTheRenderedPixels
  Gallery.ProgramRendersEveryPageHeadlessWithTheProjectsFonts
  ChildTest.ThinningKeepsTheFirstAndTheNewestPointAndNeverMoreThan601
  LineFault.GatewayThatRestartsIsReachedAgainAndTheLossIsToldOnce
  GalleryOnScreen.EveryPageUsedThenClosedEndsCleanly
  clang_check
  PROPERTIES COST 1000)
