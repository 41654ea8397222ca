#pragma once
// Snapshots with feature records for the writer's feature tests.
#include <string>

namespace tovals::testing {

// A 1 x 1 PNG as a data URL, and a JPEG-labelled one with other bytes.
inline const std::string kPngUrl =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
inline const std::string kJpegUrl = "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgH";

// A picture record at (row, column) with the given source.
inline std::string pictureRecord(const std::string& id, const std::string& source, int row, int column) {
    return R"({"drawingId":")" + id + R"(","drawingType":0,"imageSourceType":"BASE64","source":")" + source +
           R"(","column":)" + std::to_string(column) + R"(,"columnOffset":10,"row":)" + std::to_string(row) +
           R"(,"rowOffset":0,"width":96,"height":48})";
}

inline std::string chartRecord(const std::string& id) {
    return R"({"drawingId":")" + id + R"(","drawingType":1,"source":"","column":2,"columnOffset":0,"row":4,"rowOffset":0,)"
           R"("width":400,"height":260,"sheetTransform":{"from":{"column":2,"columnOffset":0,"row":4,"rowOffset":0},)"
           R"("to":{"column":6,"columnOffset":0,"row":17,"rowOffset":0}},)"
           R"("chart":{"chartType":"bar","title":"","range":{"startRow":0,"endRow":3,"startColumn":0,"endColumn":1},"sheetName":""}})";
}

// Sheet fields giving every feature at once: two external links and one internal, a table, comments,
// protection, a filter, rules, validations, merged cells and a frozen pane.
inline std::string everyFeatureSheet(const std::string& name) {
    return R"("name":")" + name + R"(","cellData":{"0":{"0":{"v":"Head"},"1":{"v":"B"}},"1":{"0":{"v":5},"1":{"v":"x"}}},)"
           R"("freeze":{"xSplit":0,"ySplit":1,"startRow":1,"startColumn":-1},)"
           R"("mergeData":[{"startRow":5,"endRow":6,"startColumn":0,"endColumn":1}],)"
           R"("hyperlinks":[{"row":3,"column":1,"url":"https://example.org/b?x=1&y=2","external":true},)"
           R"({"row":1,"column":0,"url":"Sheet2!B3","external":false,"location":"Sheet2!B3"},)"
           R"({"row":0,"column":2,"url":"mailto:a@example.org","external":true}],)"
           R"("tables":[{"displayName":"T1","name":"T1","ref":"A1:B2","headerRowCount":1,"totalsRowCount":0,)"
           R"("columns":[{"id":1,"name":"Head"},{"id":2,"name":"B"}]}],)"
           R"("comments":[{"ref":"A1","author":"Ann","text":"line one\nline <two>"},{"ref":"B2","author":"","text":"x"}],)"
           R"("protection":{"locked":true,"rawAttrs":" sheet=\"1\" objects=\"1\""},)"
           R"("autoFilter":{"ref":{"startRow":0,"endRow":9,"startColumn":0,"endColumn":1},"filterColumns":[)"
           R"({"colId":0,"filters":{"filters":["A&B","5"],"blank":true}},{"colId":1,"customFilters":{"and":1,"customFilters":[)"
           R"({"val":100,"operator":"greaterThan"},{"val":"z*"}]}}]},)"
           R"("conditionalFormatting":[{"ranges":[{"startRow":1,"endRow":8,"startColumn":1,"endColumn":3}],"cfId":"a","stopIfTrue":true,"priority":1,)"
           R"("rule":{"type":"cellIs","operator":"between","value":[1,10],"style":{"bg":"FFFFEB9C","font":"FF9C5700","bold":true}}},)"
           R"({"ranges":[{"startRow":0,"endRow":0,"startColumn":0,"endColumn":0}],"cfId":"b","priority":2,"rule":{"type":"colorScale","config":[)"
           R"({"index":0,"color":"FFF8696B","value":{"type":"min"}},{"index":1,"color":"FF63BE7B","value":{"type":"num","value":50}}]}},)"
           R"({"ranges":[{"startRow":2,"endRow":4,"startColumn":2,"endColumn":2}],"cfId":"c","priority":3,"rule":{"type":"dataBar","isShowValue":true,)"
           R"("config":{"min":{"type":"min"},"max":{"type":"percent","value":90},"isGradient":true,"positiveColor":"FF638EC6","nativeColor":"FF638EC6"}}}],)"
           R"("dataValidations":[{"type":"list","allowBlank":true,"showErrorMessage":true,"sqref":"C1:C9 E5","formula1":"\"Apples,Bananas\""},)"
           R"({"type":"whole","sqref":"D1","formula1":"1","formula2":"10"}])";
}

}  // namespace tovals::testing
