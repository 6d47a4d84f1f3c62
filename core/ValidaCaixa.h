#pragma once
// A cash register is closed day by day; once a day is closed nothing may be
// posted on it for that day or any earlier one. The screens that post money
// on a register check the posting date here.

#include <QDate>
#include <QDateTime>

class QLineEdit;

// The day of the register's last closing in the register's own company
// (cx.cxempparcod), as the closed-day rule of the movements reads it; the
// no-date default (01/01/1500) for a register never closed.
QDate UltimoFechamentoCaixa(int caixa);
// The same in the company given.
QDate UltimoFechamentoCaixa(int caixa, int empresa);
// True when the day of `data` is after the day of the register's last
// closing in its own company: the register is open on that day.
bool DataCaixaAberta(int caixa, const QDateTime &data);
// True, or raises: a register code of 0 or less "Informe o Caixa."; a
// posting day on or before the day of the register's last closing "Data de
// Lançamento não permitida. Caixa fechado.". Shows nothing: the caller's
// handler shows the exception.
bool ValidaDataLancamentoCaixa(int caixa, const QDateTime &data);
// The same check with warnings instead: an edit that does not hold a
// non-zero integer warns "Informe o Caixa." (and takes the focus when it can)
// without reading the database; a closed day warns as above. False after
// either warning.
bool ValidaDataCaixa(QLineEdit *caixa, const QDateTime &data);
// The register assigned to the logged user's employee (fun.funcxcod); 0
// when there is none.
int CaixaDoFuncionario();
// That register, when there is one, into the code and description edits;
// otherwise both stay as they are.
void CaixaFuncionario(QLineEdit *codigo, QLineEdit *descricao);
