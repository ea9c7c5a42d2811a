// A message-box back end for tests: it answers from a script and records
// every box it was asked to show. Installed while it lives.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "framework/TgxUtil.h"

namespace brevilon::test {

class ScriptedMessageBox : public ITgxMessageBoxBackend
{
public:
    // Answers given once the script has run out.
    explicit ScriptedMessageBox(int32_t defaultAnswer = kTgxMbResultOk)
        : defaultAnswer_(defaultAnswer), previous_(TgxSetMessageBoxBackend(this))
    {
    }
    ~ScriptedMessageBox() override { TgxSetMessageBoxBackend(previous_); }
    ScriptedMessageBox(const ScriptedMessageBox&) = delete;
    ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;

    // The answers to the next boxes, in order.
    void Script(std::initializer_list<int32_t> answers) { answers_.insert(answers_.end(), answers); }
    void SetDefaultAnswer(int32_t answer) { defaultAnswer_ = answer; }
    const std::vector<TgxMessageBoxRequest>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }

    int32_t Show(const TgxMessageBoxRequest& request) override
    {
        shown_.push_back(request);
        if (answers_.empty())
            return defaultAnswer_;
        const int32_t answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

private:
    int32_t defaultAnswer_;
    ITgxMessageBoxBackend* previous_;
    std::deque<int32_t> answers_;
    std::vector<TgxMessageBoxRequest> shown_;
};

}  // namespace brevilon::test
