#pragma once
// The service's plain boundary for the page's worker: edits in as JSON text, the cells they changed out
// as JSON text.
#include <string>
#include <string_view>

#include "calc/workbook/calc_workbook.h"

namespace tovals::calc::workbook {

// Applies a JSON list of edits in order, then recalculates. Sheets are named by their snapshot id:
//   {"op":"set","sheet":"s1","row":0,"column":0,"v":5,"t":2}     a value (v and t as in a cell record)
//   {"op":"formula","sheet":"s1","row":0,"column":1,"f":"=A1*2"}
//   {"op":"clear","sheet":"s1","row":0,"column":0}
//   {"op":"format","sheet":"s1","row":0,"column":0,"pattern":"m/d/yyyy"}  the cell's number format ("" General)
//   {"op":"insertRows"|"deleteRows"|"insertColumns"|"deleteColumns","sheet":"s1","at":3,"count":2}
//   {"op":"addSheet","sheet":"s9","name":"New"}  {"op":"renameSheet","sheet":"s1","name":"Data"}
//   {"op":"removeSheet","sheet":"s1"}
//   {"op":"setName","name":"Rate","text":"Data!$A$1","scope":"s1"}  (scope left out for the workbook)
//   {"op":"removeName","name":"Rate"}
//   {"op":"setRowsHidden","sheet":"s1","first":3,"last":9,"hidden":[[4,5],[9,9]]}  rows 3-9 shown but
//       the runs given (inclusive, within first..last)
//   {"op":"setFilter","sheet":"s1","first":1,"last":20}  rows the sheet's filter covers, its header row
//       left out; without first and last the sheet has no filter
//   {"op":"setTable","sheet":"s1","name":"Sales","ref":"A1:C9","columns":["Item","Q1","Q2"],
//       "headerRows":1,"totalsRows":0,"was":"Table1"}  a table made ("was" left out) or changed: a new
//       name or columns renamed in place follow into the formulas that read it
//   {"op":"removeTable","name":"Sales"}  formulas that read it show #REF!
//   {"op":"recalculateAll"}
// Answers {"changed":[{"sheet":id,"row":r,"column":c,"v":...,"t":...[,"pattern":...]},...],"warnings":[...]}
// ("pattern": the number format the result takes in a cell without one of its own). A list that
// is not JSON, or an edit that names no sheet or cell, throws EngineError before anything is applied
// (a table edit the workbook refuses, such as a name taken, throws while the list is applied).
std::string applyEditsJson(CalcWorkbook& book, std::string_view editsJson);

}  // namespace tovals::calc::workbook
