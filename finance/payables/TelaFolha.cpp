/*
 * Holds the screen-side steps both payroll screens share: confirmation dialogs, the search and
 * period pickers, and the report. It also covers running a generation inside a TProcessamento with
 * its progress lines, marking employee rows, and enabling and colouring commands and grid columns.
 * Errors go through MostraErroFolha, which must be called from inside a catch handler because it
 * rethrows the exception being handled.
 */
#include "finance/payables/TelaFolha.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFormProcesso.h"
#include "core/TProcessamento.h"
#include "core/TRelatorioJasper.h"
#include "core/ValidarCampo.h"
#include "finance/payables/RegrasFolha.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

bool EscolhePeriodoFolha(QWidget *tela, int &mes, int &ano)
{
    // The hidden edits only serve as targets for LocalizaLivre: the first gets the cod column, the
    // other two the year and the month's name.
    TEdit periodo(tela), anoEscolhido(tela), descricao(tela);
    for (TEdit *e : {&periodo, &anoEscolhido, &descricao})
        e->setVisible(false);
    const bool escolhido = LocalizaLivre(
        {&periodo}, {&anoEscolhido, &descricao},
        QStringLiteral("select cast(cast(ano as varchar(4))||' - '||cast(mescod as varchar(2)) as varchar(10)) as cod "
                       ",ano, cast(mesdes as varchar(20)) as mes from vw_folhasdisponiveis where cast(ano as "
                       "varchar(4)) like :0 order by ano , mescod desc"),
        false, true, true);
    if (!escolhido || periodo.Text().isEmpty())
        return false;
    // "2026 - 3": the month code from the eighth character on.
    bool okMes = false, okAno = false;
    // mid(7, 2) also takes two-digit months, so "2026 - 12" gives 12. A text that does not parse
    // makes the function return false.
    mes = periodo.Text().mid(7, 2).trimmed().toInt(&okMes);
    ano = anoEscolhido.Text().trimmed().toInt(&okAno);
    return okMes && okAno;
}

void BuscaFolha(TDataSource *folha)
{
    // The month number is turned into its name inside the SQL, and any status other than 'G' is
    // shown as Aberta.
    Pesquisa(QStringLiteral("select folhacod,cast(folhades as varchar(20)) as folhades ,cast(case when folhames = 1 "
                            "then 'Janeiro' when folhames = 2 then 'Fevereiro' when folhames = 3 then 'Março' when "
                            "folhames = 4 then 'Abril' when folhames = 5 then 'Maio' when folhames = 6 then 'Junho' "
                            "when folhames = 7 then 'Julho' when folhames = 8 then 'Agosto' when folhames = 9 then "
                            "'Setembro' when folhames = 10 then 'Outubro' when folhames = 11 then 'Novembro' when "
                            "folhames = 12 then 'Dezembro' end as varchar(15)) as mes ,folhaano ,cast(case when "
                            "folhasta = 'G' then 'Gerada' else 'Aberta' end as varchar(10)) as status from folha "
                            "where folhades like :0 order by folhades"),
             folha, nullptr, true);
}

bool ConfirmaExclusaoFolha(const TDataSet *folha)
{
    if (!folha->Active() || folha->IsEmpty())
        return false;
    const QString pergunta = QStringLiteral("tem certeza que deseja excluir a Folha de Pagamento\r\n\"")
                             + folha->FieldByName(QStringLiteral("folhades"))->AsString() + QStringLiteral("\"?");
    // Any answer other than 6 leaves the payroll untouched.
    if (Mensagem(pergunta, 1) != 6)
        return false;
    try {
        ExcluiFolha(folha->FieldByName(QStringLiteral("folhacod"))->AsInteger());
    } catch (...) {
        // Called inside the handler, so a failure of ExcluiFolha is shown and the screen gets
        // false.
        MostraErroFolha();
        return false;
    }
    return true;
}

void ImprimeFolha(const TDataSet *folha, const QString &relatorio, const QString &parametro)
{
    // A code below 1 counts as a payroll not saved yet.
    if (!folha->Active() || folha->IsEmpty() || folha->FieldByName(QStringLiteral("folhacod"))->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Informe a folha de pagamento."), 8);
        return;
    }
    // The runner puts P_USU first itself.
    TRelatorioVisualizador r(relatorio);
    r.AdicionaParametro(parametro, folha->FieldByName(QStringLiteral("folhacod"))->AsString());
    r.Executa(0);
}

bool GeraFolhaComProgresso(const TDataSet *folha,
                           const std::function<void(const std::function<void(const QString &, int)> &)> &gerar,
                           const std::function<void()> &depois)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja gerar esta Folha de Pagamento?"), 16) != 6)
        return false;
    // Read before generating, so the success message uses the description the user confirmed.
    const QString descricao = folha->FieldByName(QStringLiteral("folhades"))->AsString();
    try {
        // The lambda is built before p exists, so it captures this pointer by reference; the
        // pointer is set before Executar can run the lambda. Lines arriving while no progress form
        // exists are dropped.
        TProcessamento *processo = nullptr;
        TProcessamento p([&] {
            gerar([&](const QString &texto, int tipo) {
                if (processo->Formulario())
                    processo->Formulario()->AdicionarMensagem(texto, tipo);
            });
        });
        processo = &p;
        p.Executar();
        // Runs only after a successful generation; an exception from it is shown and reported as
        // false, like one from the generation itself.
        depois();
    } catch (...) {
        MostraErroFolha();
        return false;
    }
    Mensagem(QStringLiteral("Folha de Pagamento:\"") + descricao + QStringLiteral("\" gerada com sucesso."), 8);
    return true;
}

void AlternaMarcaFolha(TQuery &itens)
{
    if (!itens.Active() || itens.IsEmpty())
        return;
    TField *chk = itens.FieldByName(QStringLiteral("chk"));
    itens.Edit();
    // The mark is either X or empty, so any other content in chk becomes X.
    chk->SetAsString(chk->AsString() == QLatin1String("X") ? QString() : QStringLiteral("X"));
    itens.Post();
}

void MarcaTodosFolha(TQuery &itens, TColumn *coluna)
{
    if (!itens.Active())
        return;
    // The title's caption is the only memory of the last choice. Anything but X means this click
    // marks every row, and a blank caption is set after clearing.
    const bool marcar = coluna->Title()->Caption() != QLatin1String("X");
    coluna->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    // Controls are disabled so the grid does not repaint on each row's Post; the cursor ends on
    // the first row.
    itens.DisableControls();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        itens.Edit();
        itens.FieldByName(QStringLiteral("chk"))->SetAsString(marcar ? QStringLiteral("X") : QString());
        itens.Post();
    }
    itens.First();
    itens.EnableControls();
}

bool EditandoFolha(const TDataSet &folha)
{
    return folha.State() == dsInsert || folha.State() == dsEdit;
}

void HabilitaComandosFolha(const TDataSet &folha, TToolButton *alterar, TToolButton *excluir, TToolButton *gerar,
                           bool podeAlterar, bool podeExcluir)
{
    // Only status A counts as open, so a generated payroll disables all three buttons; generate
    // ignores the permissions.
    const bool aberta = folha.Active() && !folha.IsEmpty() && !EditandoFolha(folha)
                        && folha.FieldByName(QStringLiteral("folhacod"))->AsInteger() >= 1
                        && folha.FieldByName(QStringLiteral("folhasta"))->AsString() == QLatin1String("A");
    alterar->SetEnabled(aberta && podeAlterar);
    excluir->SetEnabled(aberta && podeExcluir);
    gerar->SetEnabled(aberta);
}

void PintaColunasFolha(TDBGrid *grade, bool editando, const std::function<bool(int coluna)> &entrada)
{
    grade->SetReadOnly(!editando);
    // A value typed into an open cell puts the employee's row in edit; the
    // items' source does not edit by itself while the payroll is browsed.
    if (grade->DataSource())
        grade->DataSource()->AutoEdit = editando;
    // Outside editing every column is read-only whatever entrada answers, since aberta needs
    // editando.
    for (int c = 0; c < grade->ColumnCount(); ++c) {
        TColumn *col = grade->Columns(c);
        const bool aberta = editando && entrada(c);
        col->SetReadOnly(!aberta);
        col->SetColor(aberta ? clWindow : clInfoBk);
    }
}

void PropoeFolha(TDataSet &f, int mes, int ano)
{
    f.FieldByName(QStringLiteral("folhaano"))->SetAsInteger(ano);
    f.FieldByName(QStringLiteral("folhames"))->SetAsInteger(mes);
    // The proposed due date is taken at the start of its day, because the field holds a date-time.
    f.FieldByName(QStringLiteral("folhadtvenc"))->SetAsDateTime(VencimentoPropostoFolha(mes, ano).startOfDay());
    f.FieldByName(QStringLiteral("folhades"))->SetAsString(NomeMesFolha(mes) + QStringLiteral(" de ")
                                                           + QString::number(ano));
}

bool GravaFolhaNaTela(TDataSet &folha, int mes, const std::function<void()> &gravar)
{
    if (!EditandoFolha(folha)
        || Mensagem(QStringLiteral("Tem certeza que deseja salvar esta Folha de Pagamento?"), 16) != 6)
        return false;
    try {
        // Thrown inside the try, so a missing month is shown like any other refusal.
        if (mes <= 0)
            throw Exception(QStringLiteral("Selecione o Mês"));
        // The month chosen on screen is written into the header just before saving, over whatever
        // the row held.
        folha.FieldByName(QStringLiteral("folhames"))->SetAsInteger(mes);
        Aguarde(2);
        // The inner handler closes the waiting form on failure too and rethrows, so the outer
        // handler shows the error after the form is gone.
        try {
            gravar();
        } catch (...) {
            FechaAguarde();
            throw;
        }
        FechaAguarde();
    } catch (...) {
        MostraErroFolha();
        return false;
    }
    return true;
}

void MostraErroFolha()
{
    try {
        // A bare throw rethrows the exception currently being handled. An exception matching none
        // of the three handlers leaves this function, and calling it outside a handler ends the
        // program.
        throw;
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, nullptr);
    } catch (const BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

} // namespace kv
