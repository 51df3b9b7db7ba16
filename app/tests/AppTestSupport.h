// Test support for the application's logic: a database file of the real schema in a temporary folder
// with the data module connected to it, and a recorder that answers the application's messages.
#pragma once

#include "app/AppMessages.h"
#include "app/Datamodule.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>
#include <vector>

// Every message the application shows, answered with a queued result (mrOk when none is queued).
class TMessageRecorder {
public:
    struct TShown {
        WideString Text;
        TMsgDlgType Type;
    };

    TMessageRecorder()
    {
        AppMessageDlg = [this](const WideString& text, TMsgDlgType type, TMsgDlgButtons) {
            Shown.push_back({text, type});
            if (WhileShown)
                WhileShown();
            if (Answers.empty())
                return int(mrOk);
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
    }
    ~TMessageRecorder() { AppMessageDlg = nullptr; }
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    std::vector<WideString> Texts() const
    {
        std::vector<WideString> texts;
        for (const TShown& shown : Shown)
            texts.push_back(shown.Text);
        return texts;
    }

    std::vector<TShown> Shown;
    std::deque<int> Answers;
    // Runs while a message is "open" (as the modal loop would run timers).
    std::function<void()> WhileShown;
};

// A temporary folder with Baza.db, and DataModule1 connected to it.
class TAppDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        Folder = std::filesystem::temp_directory_path() /
                 ("vd-app-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(Folder);
        CreateVapordeckDatabase(VapordeckDatabasePath(FolderName()));
        DataModule1 = new TDataModule1(nullptr);
        DataModule1->ConnectTo(FolderName());
    }

    void TearDown() override
    {
        delete DataModule1;
        DataModule1 = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    AnsiString FolderName() const { return Folder.string(); }

    // Runs a statement on the program's own connection.
    void Execute(const AnsiString& sql, const TParameters& parameters = TParameters())
    {
        DataModule1->ADOConnection1->Execute(sql, parameters);
    }

    std::filesystem::path Folder;
};
