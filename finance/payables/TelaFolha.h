#pragma once
// What the two payroll screens share: the choice of an open period, the
// search, the delete, the report and the generation inside the progress
// window, and the marking of the listed employees.

#include <QString>

#include <functional>

class TColumn;
class TDBGrid;
class TToolButton;
class TDataSet;
class TDataSource;
class TQuery;
class QWidget;

namespace kv {

// The list of periods that have no payroll yet; false when none was chosen.
bool EscolhePeriodoFolha(QWidget *tela, int &mes, int &ano);
// The register search of payrolls into the screen's header.
void BuscaFolha(TDataSource *folha);
// Asks and deletes the open payroll shown in `folha`; true when deleted.
bool ConfirmaExclusaoFolha(const TDataSet *folha);
// "Informe a folha de pagamento." without a saved payroll, else the report
// with the payroll's code in `parametro`.
void ImprimeFolha(const TDataSet *folha, const QString &relatorio, const QString &parametro);
// Asks, then runs the generation in the progress window, its progress lines
// shown there; then `depois` and the success message. False when not run or
// refused (the refusal shown).
bool GeraFolhaComProgresso(const TDataSet *folha,
                           const std::function<void(const std::function<void(const QString &, int)> &)> &gerar,
                           const std::function<void()> &depois);
// The current row's mark toggled; every row's set after a click on the mark
// column's title (its caption keeps the state).
void AlternaMarcaFolha(TQuery &itens);
void MarcaTodosFolha(TQuery &itens, TColumn *coluna);
// The payroll header is being inserted or edited.
bool EditandoFolha(const TDataSet &folha);
// Alter, delete and generate only on a saved open payroll in browse.
void HabilitaComandosFolha(const TDataSet &folha, TToolButton *alterar, TToolButton *excluir, TToolButton *gerar,
                           bool podeAlterar, bool podeExcluir);
// While editing, the grid's input columns take input on the window colour,
// the others stay read-only on the information-tip colour.
void PintaColunasFolha(TDBGrid *grade, bool editando, const std::function<bool(int coluna)> &entrada);
// The new payroll's month and year, the proposed due date and the
// description (the month's caption + " de " + the year).
void PropoeFolha(TDataSet &folha, int mes, int ano);
// The save as the screens run it: the confirmation, "Selecione o Mês"
// without a month, the waiting form, then `gravar`; refusals shown. True
// when saved.
bool GravaFolhaNaTela(TDataSet &folha, int mes, const std::function<void()> &gravar);
// Shows the error being handled: a field error on its field, anything else
// as a warning; a silent abort shows nothing.
void MostraErroFolha();

} // namespace kv
