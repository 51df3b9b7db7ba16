// The UI thread's posted-work queue, the loop that runs it and the report of failures in handlers.
#include "framework/core/SysUtils.h"
#include "framework/system/EventLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Catches what reaches the exception hook during one test and puts the default back afterwards.
class TExceptionCatcher {
public:
    TExceptionCatcher()
    {
        // The handler holds this object's address, so the destructor must put the default back
        // before the lists go.
        SetExceptionHandler([this](TObject* sender, std::exception_ptr error) {
            Senders.push_back(sender);
            try {
                // An exception_ptr cannot be inspected directly; rethrowing it lets the catch
                // clauses sort it by type.
                std::rethrow_exception(error);
            } catch (const Exception& e) {
                Messages.push_back(e.Message());
            } catch (...) {
                Messages.push_back("?");
            }
        });
    }
    ~TExceptionCatcher() { SetExceptionHandler(nullptr); }

    std::vector<TObject*> Senders;
    std::vector<AnsiString> Messages;
};

TEST(EventLoop, WorkPostedFromWorkersRunsOnTheUiThreadInPostingOrder)
{
    EXPECT_TRUE(IsUiThread());
    std::vector<int> order;
    // Starts as true, so the false expected below can only have come from the worker.
    bool workerIsUi = true;
    std::thread worker([&] {
        workerIsUi = IsUiThread();
        for (int i = 0; i < 3; ++i)
            PostToUiThread([&order, i] {
                EXPECT_TRUE(IsUiThread());
                order.push_back(i);
            });
    });
    // Joining first puts 0, 1 and 2 in the queue before 3 is posted, which makes the expected
    // order certain.
    worker.join();
    PostToUiThread([&order] { order.push_back(3); });
    // Posting only queues, even from the UI thread itself; nothing runs until ProcessMessages.
    EXPECT_TRUE(order.empty());
    ProcessMessages();
    EXPECT_FALSE(workerIsUi);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(EventLoop, WithdrawnWorkNeverRuns)
{
    // Only its address matters, as the key under which work is posted and withdrawn.
    int owner = 0;
    std::vector<AnsiString> ran;
    PostToUiThread([&] { ran.push_back("kept"); });
    PostToUiThread([&] { ran.push_back("withdrawn"); }, &owner);
    RemovePostedWork(&owner);
    ProcessMessages();
    EXPECT_EQ(ran, (std::vector<AnsiString>{"kept"}));
}

TEST(EventLoop, WorkThatPostsMoreRunsItOnTheNextTurn)
{
    int turns = 0;
    std::function<void()> again = [&] {
        ++turns;
        PostToUiThread(again, &turns);
    };
    PostToUiThread(again, &turns);
    // One call runs what was queued when it began. If it also took the work posted meanwhile, this
    // function, which always posts itself again, would never let it return.
    RunPostedWork();
    EXPECT_EQ(turns, 1);
    RunPostedWork();
    EXPECT_EQ(turns, 2);
    // The queued copy refers to locals of this test, so it must be gone before they are.
    RemovePostedWork(&turns);
    RunPostedWork();
    EXPECT_EQ(turns, 2);
}

TEST(EventLoop, AFailingHandlerIsReportedAndTheRestStillRuns)
{
    TExceptionCatcher catcher;
    bool laterRan = false;
    PostToUiThread([] { throw EConvertError("bad value"); });
    PostToUiThread([&] { laterRan = true; });
    ProcessMessages();
    EXPECT_EQ(catcher.Messages, (std::vector<AnsiString>{"bad value"}));
    EXPECT_TRUE(laterRan);
}

TEST(EventLoop, QuitEndsTheRunningLoopWithItsCode)
{
    // Posted, so that the quit is asked for from inside the running loop.
    PostToUiThread([] { QuitEventLoop(5); });
    EXPECT_EQ(RunEventLoop(), 5);

    // From a worker while the loop runs.
    std::thread worker;
    // The thread is stored outside the handler because destroying a std::thread that was not
    // joined ends the program.
    PostToUiThread([&worker] { worker = std::thread([] { QuitEventLoop(3); }); });
    EXPECT_EQ(RunEventLoop(), 3);
    worker.join();
    EXPECT_FALSE(EventLoopRunning());
}

TEST(EventLoop, AQuitAskedForBeforeTheLoopRunsIsNotLost)
{
    // Nothing else is posted, so the loop can only return through the quit remembered from before
    // it started.
    QuitEventLoop(9);
    EXPECT_EQ(RunEventLoop(), 9);
}

}  // namespace
