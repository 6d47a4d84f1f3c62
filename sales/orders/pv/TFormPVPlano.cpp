// The negotiated plan page of the order entry screen: the instalments'
// generation, their grid's events and their checks before the save.

#include "sales/orders/pv/TFormPV.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TFormExc.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "sales/counter_order/ExtratoCliente.h"
#include "sales/counter_order/TFormInfoGrupoCliente.h"
#include "sales/counter_order/TFormPVImgPro.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/TPoliticaCalculoEditValorDesc.h"
#include "sales/orders/pv/AutorizacaoPedido.h"
#include "sales/orders/pv/BuscaPedido.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/orders/pv/CicloPedido.h"
#include "sales/orders/pv/ComandosPedido.h"
#include "sales/orders/pv/ConsultasPV.h"
#include "sales/orders/pv/EntradaItemPV.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/orders/pv/ImportacaoPropostaPV.h"
#include "sales/orders/pv/InformacoesPedido.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/pv/PlanoNegociado.h"
#include "sales/orders/pv/TotaisPV.h"
#include "sales/orders/pv/TFormPVBusca.h"
#include "sales/orders/pv/TelaItensPV.h"
#include "sales/pricing/SubstituicaoTributaria.h"
#include "shell/InformacoesGerais.h"
#include "shell/Login.h"
#include "shell/PrivilegiosEspeciais.h"
#include "shell/RegistroTelas.h"
#include "shell/TFormLogin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPainter>
#include <QVariantList>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace tformpv {

QString dinheiro(const kv::Decimal &valor);
bool editando(const TDataSet &ds);

} // namespace tformpv

// --- negotiated plan

void TFormPV::EditPlpgNumParcKeyPress(TObject *, QChar &Key)
{
    SoNumero(Key);
}

void TFormPV::EditPlpgNumParcExit(TObject *)
{
    // The station clock is used when RelogioEstacao is set, otherwise the system clock; the first
    // due date becomes today in dd/MM/yyyy, the format GeraParcelasPlano parses, replacing
    // whatever was typed.
    const QDateTime agora = RelogioEstacao ? RelogioEstacao() : QDateTime::currentDateTime();
    EditDtVenc->SetText(agora.date().toString(QStringLiteral("dd/MM/yyyy")));
    // A blank interval becomes 30.
    if (EditPlpgIntervalo->Text().trimmed().isEmpty())
        EditPlpgIntervalo->SetText(QStringLiteral("30"));
}

void TFormPV::EditDtVencKeyPress(TObject *, QChar &Key)
{
    // Enter in the due-date edit generates the instalments through executa; the key is cleared
    // first.
    if (Key != QChar(13))
        return;
    Key = QChar();
    executa([this] { GeraParcelasPlano(); });
}

void TFormPV::gbPlanoNegociadoExit(TObject *)
{
    limpaGeracaoPlano();
}

// Empties the five generation edits; this is called when leaving the plan group box and after a
// generation.
void TFormPV::limpaGeracaoPlano()
{
    for (kv::EditBase *e :
         std::initializer_list<kv::EditBase *>{EditPlpgNumParc, EditPlpgTC, EditPlpgTCDes, EditPlpgIntervalo, EditDtVenc})
        e->Clear();
}

void TFormPV::GeraParcelasPlano()
{
    // Nothing is generated unless the order is being edited.
    if (!Editando())
        return;
    // Empty, the count is none and the interval 30 days; a text that is no
    // whole number is refused naming its field, as the collection type is
    // (which has no empty default).
    const int quantidade = kv::InteiroDoCampo(EditPlpgNumParc->Text(), QStringLiteral("Qt. Parcelas")).value_or(0);
    const int intervalo = kv::InteiroDoCampo(EditPlpgIntervalo->Text(), QStringLiteral("Intervalo")).value_or(30);
    // The collection type has no default: empty text gives no value and raises EValorInvalido
    // naming the field.
    const std::optional<int> tipo = kv::InteiroDoCampo(EditPlpgTC->Text(), QStringLiteral("Cobrança"));
    if (!tipo)
        throw kv::EValorInvalido(ValorInvalidoCampo(QStringLiteral("Cobrança")));
    const int cobranca = *tipo;
    const QDate primeiro = QDate::fromString(EditDtVenc->Text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    // A due date is demanded only when there is at least one instalment, so a count of 0 with a
    // blank date passes.
    if (quantidade > 0 && !primeiro.isValid())
        throw Exception(QStringLiteral("'") + EditDtVenc->Text() + QStringLiteral("' is not a valid date"));
    const QString descricao = kv::DescricaoCobrancaPedido(cobranca);
    // While this flag is set, AfterPost does not redistribute and AfterDelete does not re-split.
    // The Fim destructor clears it on every exit, including the throws below.
    GerandoParcelas = true;
    struct Fim {
        TFormPV *f;
        ~Fim() { f->GerandoParcelas = false; }
    } fim{this};
    if (!QPvPlpg.Active())
        QPvPlpg.Open();
    // A pending edit is posted first so that the record count and values used below are stable.
    if (tformpv::editando(QPvPlpg))
        QPvPlpg.Post();
    // Surplus rows are removed from the end: with 5 rows and 3 instalments, rows 5 and 4 go. The
    // max with 0 makes a negative count remove every row.
    while (QPvPlpg.RecordCount() > std::max(quantidade, 0)) {
        QPvPlpg.Last();
        QPvPlpg.Delete();
    }
    const std::vector<Parcela> parcelas = kv::GeraParcelasNegociadas(quantidade, intervalo, primeiro, valorTotalMostrado());
    QPvPlpg.First();
    // Existing rows are reused by position and the rest appended: with 2 rows and 3 instalments,
    // rows 1 and 2 are edited and a third is appended. Each row is rewritten whole, including its
    // number i + 1.
    for (int i = 0; i < int(parcelas.size()); ++i) {
        if (i < QPvPlpg.RecordCount()) {
            QPvPlpg.SetRecNo(i + 1);
            QPvPlpg.Edit();
        } else {
            QPvPlpg.Append();
        }
        QPvPlpg.FieldByName(QStringLiteral("pvplpgpvcod"))->SetAsInteger(CodigoPedido());
        QPvPlpg.FieldByName(QStringLiteral("pvplpgtccod"))->SetAsInteger(cobranca);
        QPvPlpg.FieldByName(QStringLiteral("tcdes"))->SetAsString(descricao);
        QPvPlpg.FieldByName(QStringLiteral("pvplpgparc"))->SetAsInteger(i + 1);
        QPvPlpg.FieldByName(QStringLiteral("pvplpgv"))->SetValue(parcelas[size_t(i)].valor.toVariant());
        QPvPlpg.FieldByName(QStringLiteral("pvplpgdtvenc"))->SetValue(parcelas[size_t(i)].vencimento);
        QPvPlpg.Post();
    }
    limpaGeracaoPlano();
    mostraTotaisPlano(false);
}

// Sums pvplpgv over every row by position; with semAtual the cursor row is skipped, for use while
// that row is being edited or deleted. An inactive dataset gives zero.
kv::Decimal TFormPV::totalLancadoPlano(bool semAtual) const
{
    kv::Decimal total;
    if (!QPvPlpg.Active())
        return total;
    const TField *valor = QPvPlpg.FieldByName(QStringLiteral("pvplpgv"));
    for (int linha = 1; linha <= QPvPlpg.RecordCount(); ++linha)
        if (!semAtual || linha != QPvPlpg.RecNo())
            total += kv::ValorDecimal(QPvPlpg.ValueAt(linha, valor));
    return total;
}

void TFormPV::mostraTotaisPlano(bool semAtual)
{
    const kv::Decimal lancado = totalLancadoPlano(semAtual);
    LabelTotalLancado->SetCaption(tformpv::dinheiro(lancado));
    // The difference is the shown order total minus the sum of the rows: with a total of 300 and
    // rows of 100 and 150, it shows 50.
    LabelDiferenca->SetCaption(tformpv::dinheiro(valorTotalMostrado() - lancado));
}

void TFormPV::QPvPlpgNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("pvplpgpvcod"))->SetAsInteger(CodigoPedido());
    // A new row is numbered one past the current count; 3 rows give number 4.
    DataSet->FieldByName(QStringLiteral("pvplpgparc"))->SetAsInteger(DataSet->RecordCount() + 1);
}

void TFormPV::QPvPlpgAfterEdit(TDataSet *)
{
    // While a row is being edited its old value is left out of the totals.
    mostraTotaisPlano(true);
}

void TFormPV::QPvPlpgBeforePost(TDataSet *DataSet)
{
    // Only edits of existing rows are flagged, never inserts, and never the posts made while
    // redistributing, so that redistribution does not trigger itself again.
    if (DataSet->State() != dsEdit || RedistribuindoParcelas)
        return;
    const TField *valor = DataSet->FieldByName(QStringLiteral("pvplpgv"));
    // The flag is set only when the decimal value actually changed.
    if (kv::ValorDecimal(valor->Value()) != kv::ValorDecimal(valor->OldValue()))
        PlanoValorEditado = true;
}

void TFormPV::QPvPlpgAfterPost(TDataSet *DataSet)
{
    mostraTotaisPlano(false);
    // A changed value spreads the difference over the later instalments, except during generation.
    if (PlanoValorEditado && !GerandoParcelas)
        RedistribuiParcelas(DataSet->FieldByName(QStringLiteral("pvplpgparc"))->AsInteger());
}

void TFormPV::QPvPlpgBeforeDelete(TDataSet *)
{
    // The row about to be deleted is left out of the totals.
    mostraTotaisPlano(true);
}

void TFormPV::QPvPlpgAfterDelete(TDataSet *)
{
    mostraTotaisPlano(false);
    const int restantes = QPvPlpg.RecordCount();
    // Nothing is re-split when no rows are left or when generation is doing the deleting.
    if (restantes <= 0 || GerandoParcelas)
        return;
    // What is left shares the total again, numbered from 1.
    const std::vector<kv::Decimal> valores = DivideParcelas(valorTotalMostrado(), restantes);
    // This flag keeps BeforePost from flagging the re-split posts as user edits; Fim clears it
    // even if a post throws.
    RedistribuindoParcelas = true;
    struct Fim {
        TFormPV *f;
        ~Fim() { f->RedistribuindoParcelas = false; }
    } fim{this};
    // The cursor position is clamped to the new count and restored after renumbering, with 1 as
    // the lowest position.
    const int posicao = std::min(QPvPlpg.RecNo(), restantes);
    for (int linha = 1; linha <= restantes; ++linha) {
        QPvPlpg.SetRecNo(linha);
        QPvPlpg.Edit();
        QPvPlpg.FieldByName(QStringLiteral("pvplpgparc"))->SetAsInteger(linha);
        QPvPlpg.FieldByName(QStringLiteral("pvplpgv"))->SetValue(valores[size_t(linha - 1)].toVariant());
        QPvPlpg.Post();
    }
    QPvPlpg.SetRecNo(std::max(posicao, 1));
}

// Reads every row's value, asks kv::RedistribuiParcelas for new values given the edited instalment
// and the shown total, and writes only the rows that changed. The edit flag is cleared first. Fim
// restores the cursor, re-enables the grid and clears the flag, even on a throw.
void TFormPV::RedistribuiParcelas(int parcela)
{
    RedistribuindoParcelas = true;
    PlanoValorEditado = false;
    const int posicao = QPvPlpg.RecNo();
    DBGridPvPlpg->SetEnabled(false);
    struct Fim {
        TFormPV *f;
        int posicao;
        ~Fim()
        {
            f->RedistribuindoParcelas = false;
            f->QPvPlpg.SetRecNo(posicao);
            f->DBGridPvPlpg->SetEnabled(true);
        }
    } fim{this, posicao};
    std::vector<kv::Decimal> valores;
    const TField *valor = QPvPlpg.FieldByName(QStringLiteral("pvplpgv"));
    for (int linha = 1; linha <= QPvPlpg.RecordCount(); ++linha)
        valores.push_back(kv::ValorDecimal(QPvPlpg.ValueAt(linha, valor)));
    const std::vector<kv::Decimal> novos = kv::RedistribuiParcelas(valores, parcela, valorTotalMostrado());
    // Writing starts after the edited instalment's number, used as a row position. Rows up to it
    // keep their values. Rows carry numbers equal to their positions after a generation or a
    // delete's renumbering.
    for (int linha = parcela + 1; linha <= int(novos.size()); ++linha) {
        if (novos[size_t(linha - 1)] == valores[size_t(linha - 1)])
            continue;
        QPvPlpg.SetRecNo(linha);
        QPvPlpg.Edit();
        QPvPlpg.FieldByName(QStringLiteral("pvplpgv"))->SetValue(novos[size_t(linha - 1)].toVariant());
        QPvPlpg.Post();
    }
}

void TFormPV::DBGridPvPlpgCellClick(TColumn *Column)
{
    // Only a click on the delete column, while editing and with at least one row, can delete.
    if (!Column || Column->FieldName().compare(QLatin1String("botaodelete"), Qt::CaseInsensitive) != 0
        || !Editando() || !QPvPlpg.Active() || QPvPlpg.IsEmpty())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir essa parcela?"), 16) != mrYes)
        return;
    // The delete triggers AfterDelete, which re-splits the total over the rows left.
    QPvPlpg.Delete();
    if (!QPvPlpg.IsEmpty())
        DBGridPvPlpg->SetSelectedIndex(0);
}

void TFormPV::ValidaPlanoNegociado()
{
    // When the plan is negotiated, a pending row edit is posted so that the count and sum include
    // it.
    const bool negociado = kv::PlanoNegociado(inteiro("pvplpgcod"));
    if (negociado && tformpv::editando(QPvPlpg))
        QPvPlpg.Post();
    const int parcelas = QPvPlpg.Active() ? QPvPlpg.RecordCount() : 0;
    // An empty refusal text means the plan is accepted; otherwise the plan page is shown and the
    // text is thrown.
    const QString recusa = kv::RecusaPlanoNegociado(negociado, parcelas, totalLancadoPlano(false), valorTotalMostrado());
    if (recusa.isEmpty())
        return;
    PageControl1->SetActivePageIndex(2);
    throw Exception(recusa);
}

// Checks each instalment against the server's date. At the first refusal it moves to that row,
// shows the plan page and throws with the field the refusal names. Fim re-enables the grid on
// every exit.
void TFormPV::ValidaParcelasNegociadas()
{
    if (!QPvPlpg.Active() || QPvPlpg.IsEmpty())
        return;
    const QDate hoje = DataHoraServidor().date();
    DBGridPvPlpg->SetEnabled(false);
    struct Fim {
        TDBGrid *g;
        ~Fim() { g->SetEnabled(true); }
    } fim{DBGridPvPlpg};
    for (int linha = 1; linha <= QPvPlpg.RecordCount(); ++linha) {
        const auto valor = [&](const char *c) {
            return QPvPlpg.ValueAt(linha, QPvPlpg.FieldByName(QString::fromLatin1(c)));
        };
        const int cobranca = valor("pvplpgtccod").toInt();
        const QVariant vencimento = valor("pvplpgdtvenc");
        const QVariant quantia = valor("pvplpgv");
        // A null due date is passed as an invalid QDate and a null value is flagged separately;
        // the collection document is looked up only for a positive type.
        const kv::RecusaParcela r = kv::VerificaParcelaNegociada(
            cobranca, vencimento.isNull() ? QDate() : vencimento.toDate(), kv::ValorDecimal(quantia), quantia.isNull(),
            cobranca > 0 ? kv::DocumentoCobranca(cobranca) : QString(), hoje);
        if (r.mensagem.isEmpty())
            continue;
        QPvPlpg.SetRecNo(linha);
        PageControl1->SetActivePageIndex(2);
        throw TExcecaoDataSet(r.mensagem, QPvPlpg.FieldByName(r.campo), true);
    }
}
