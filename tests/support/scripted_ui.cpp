/*
 * Implements the scripted answers: each call first records what was asked, then takes one answer
 * from the front of its queue. With an empty queue, questions and input count as refused, while a
 * file choice is accepted with its name unchanged.
 */
#include "scripted_ui.h"

namespace karvelt::test {

bool ScriptedUi::AskYesNo(const std::string& question) {
  questions.push_back(question);
  if (yesNo.empty()) return false;
  bool answer = yesNo.front();
  yesNo.pop_front();
  return answer;
}

bool ScriptedUi::InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& text) {
  queries.push_back({caption, prompt, text});
  if (inputs.empty()) return false;
  std::optional<std::string> answer = inputs.front();
  inputs.pop_front();
  if (!answer) return false;
  text = *answer;
  return true;
}

bool ScriptedUi::ChooseFile(std::string& name, const std::string& filter) {
  fileQueries.push_back({name, filter});
  if (files.empty()) return true;
  std::optional<std::string> answer = files.front();
  files.pop_front();
  if (!answer) return false;
  // An empty answer accepts the dialog but keeps the name.
  if (!answer->empty()) name = *answer;
  return true;
}

void ScriptedUi::SetResultLine(int line, const std::string& text) {
  resultWrites.emplace_back(line, text);
  // Lines outside 0 to 11 are kept in resultWrites only.
  if (line >= 0 && line < 12) resultLines[line] = text;
}

}  // namespace karvelt::test
