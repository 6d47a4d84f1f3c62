/*
 * Lists the current company's pending payable instalments that match the filter boxes, lets the
 * user mark them in the grid and approves the marked ones one by one. tbSelecionarClick builds a
 * parameterized query and opens it with cached updates, so the check column written by MarcaLinha
 * and MarcaTodos stays only in memory; m_quantidade and m_total follow those marks and
 * MostraTotais shows them. tbGravarClick collects the marked rows through the record filter, calls
 * kv::AprovaParcelaPagar for each, reports the ones not approved with a reason and re-reads the
 * list. A click on the first column's title marks or clears every row, and a click on any other
 * title searches that column.
 */
#include "finance/payables/TFormCpagAprov.h"
#include "core/DataServidor.h"
#include "platform/db/NumeroDigitado.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/MensagemNadaEncontrado.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "finance/payables/DocumentosContasPagar.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <algorithm>
#include <optional>

TFormCpagAprov *FormCpagAprov = nullptr;

namespace cpagaprov {

// The value written to the check column of a marked row; any other value counts as unmarked, both
// in the filter and in the toggles.
const QString kMarca = QStringLiteral("X");

// A typed number of a filter; a text that is none is refused naming it.
QString numeroFiltro(const TEdit *edit, const char *rotulo)
{
    const QString t = edit->Text().trimmed();
    // Empty text yields no value; the callers test for emptiness first and add no condition in
    // that case.
    if (t.isEmpty())
        return t;
    kv::Decimal v;
    // A text LeNumeroDigitado rejects throws an Exception with the field's label, which
    // tbSelecionarClick catches and shows before anything is opened.
    if (!kv::LeNumeroDigitado(t, &v))
        throw Exception(ValorInvalidoCampo(QString::fromUtf8(rotulo)));
    // The text of the parsed value, not what was typed, is bound to the query and cast to numeric
    // there.
    return v.toString();
}

} // namespace cpagaprov

TFormCpagAprov::TFormCpagAprov(QWidget *parent) : TFormBase(parent)
{
    using namespace kv;
    SetName(QStringLiteral("FormCpagAprov"));
    SetCaption(QStringLiteral("Aprovação de Contas a Pagar"));
    SetKeyPreview(true);
    resize(1000, 620);
    PanelTitulo = PainelTituloEm(this, QStringLiteral("APROVAÇÃO DE CONTAS A PAGAR [v21.08.17.01]"));
    ToolBar1 = BarraPadrao(this, {}, 72, 36);
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Aprovar"));
    tbGravar->SetEnabled(false);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbSair = BotaoPadrao(ToolBar1, "tbSair");

    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetName(QStringLiteral("GroupBoxFiltro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(150);
    auto *gbData = new TGroupBox(filtro, QStringLiteral("Data"));
    gbData->SetName(QStringLiteral("gbData"));
    gbData->SetBounds(8, 16, 250, 80);
    ComboData = new TComboBox(gbData);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    ComboData->SetItemIndex(0);
    ComboData->SetBounds(8, 18, 130, 22);
    CheckQData = CaixaEm(gbData, "CheckQData", "Qualquer Data", 146, 18, 100);
    DTPVenc1 = DataEm(gbData, "DTPVenc1", 8, 48);
    DTPVenc2 = DataEm(gbData, "DTPVenc2", 126, 48);
    // The range starts seven days before the server date and ends on it; it applies only while
    // Qualquer Data is unchecked.
    DTPVenc1->SetDate(DataServidor().addDays(-7));
    DTPVenc2->SetDate(DataServidor());
    const CodigoBusca tc = CodigoComLookup(
        filtro, "EditTCCod", "Tipo de Cobrança", 270, 16,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes")));
    EditTCCod = tc.codigo;
    EditTCDes = tc.descricao;
    // The partner code filters cprdevparcod, the title's partner.
    const CodigoBusca dev = CodigoComLookup(
        filtro, "EditDev", "Parceiro", 600, 16,
        ProvedorSQL(QStringLiteral("select pardes as Descrição,parfan as Fantasia from par where parcod=:0"),
                    QStringLiteral("select parcod as Código,pardes as Descrição,parfan as Fantasia from par where "
                                   "pardes like :0 order by Descrição;")));
    EditDev = dev.codigo;
    EditDevDes = dev.descricao;
    // Offered as on the other payables screens; it does not filter the list.
    const CodigoBusca usu = CodigoComLookup(
        filtro, "EditUsu", "Usuário de lançamento", 600, 60,
        ProvedorSQL(QStringLiteral("select pardes from par join fun on parcod = funparcod where parcod=:0"),
                    QStringLiteral("select parcod as Código,pardes as Descrição from par join fun on parcod = "
                                   "funparcod where pardes like :0 order by pardes")));
    EditUsu = usu.codigo;
    EditUsuDes = usu.descricao;
    EditNF = TextoFiltroEm(filtro, "EditNF", "N.Fiscal", 270, 60, 90);
    EditDoc = TextoFiltroEm(filtro, "EditDoc", "Doc/Cheque", 366, 60, 90);
    Editnn = TextoFiltroEm(filtro, "Editnn", "N.Número", 462, 60, 90);
    EditValorAb = TextoFiltroEm(filtro, "EditValorAb", "Valor", 270, 104, 90);
    EditObs = TextoFiltroEm(filtro, "EditObs", "Obs.", 366, 104, 186);
    auto *gbOrdem = new TGroupBox(filtro, QStringLiteral("Ordenar por"));
    gbOrdem->SetName(QStringLiteral("gbOrdem"));
    gbOrdem->SetBounds(8, 100, 250, 46);
    CBOrdem = new TComboBox(gbOrdem);
    CBOrdem->SetName(QStringLiteral("CBOrdem"));
    CBOrdem->SetItems({QStringLiteral("D.Vencimento"), QStringLiteral("Parceiro"), QStringLiteral("Valor"),
                       QStringLiteral("N.Fiscal"), QStringLiteral("Doc/Cheque")});
    CBOrdem->SetItemIndex(0);
    CBOrdem->SetBounds(8, 18, 130, 22);
    CBCresc = CaixaEm(gbOrdem, "CBCresc", "Crescente", 146, 18, 90);
    CBCresc->SetChecked(true);

    QueryCPRPG.SetName(QStringLiteral("QueryCPRPG"));
    QueryCPRPG.SetDatabase(vuzov);
    // The marks live only in the cached rows; nothing is ever applied.
    QueryCPRPG.SetCachedUpdates(true);
    // With Filtered on, only rows whose check column holds the mark are visible; tbGravarClick
    // switches it on to walk the marked rows alone.
    QueryCPRPG.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == cpagaprov::kMarca;
    };
    // Approve stays enabled only while the list is open and has rows.
    QueryCPRPG.AfterScroll = [this](TDataSet *) { tbGravar->SetEnabled(QueryCPRPG.Active() && !QueryCPRPG.IsEmpty()); };
    DsCPRPG.SetDataSet(&QueryCPRPG);
    auto *grupo = new TGroupBox(this, QStringLiteral("Documentos a Renegociar"));
    grupo->SetName(QStringLiteral("GroupBoxDocumentos"));
    grupo->SetAlign(alClient);
    DBGrid1 = GradeEm(grupo, "DBGrid1", &DsCPRPG, 0, 0, 0, 0,
                      {{"check", " "},
                       {"cprpg_d_competencia", "D.Compet"},
                       {"cprdocnum", "N.Fiscal"},
                       {"cprdocserie", "Serie"},
                       {"parfan", "Parceiro"},
                       {"cprpgdvenc", "D.Venc"},
                       {"cprpgv", "Valor"},
                       {"cprpgparc", "Parc."},
                       {"tcdes", "Cobrança"}});
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    // The grid is read-only, so marks change only through these handlers.
    DBGrid1->OnDblClick = [this](TObject *) { MarcaLinha(); };
    // Column 0 is the check column; its title marks or clears all rows, while any other title
    // searches by the text of that column.
    DBGrid1->OnTitleClick = [this](TColumn *c) {
        if (c == DBGrid1->Columns(0))
            MarcaTodos();
        else
            LocalizaNaColuna(c);
    };
    // Panels 0 and 2 hold the labels; MostraTotais writes the count into panel 1 and the total
    // into panel 3.
    StatusSelect = BarraEstadoEm(grupo, {150, 60, 200, 100});
    StatusSelect->SetName(QStringLiteral("StatusSelect"));
    StatusSelect->Panels(0)->SetText(QStringLiteral("Qt Doc. selecionados"));
    StatusSelect->Panels(2)->SetText(QStringLiteral("Valor Tot. Doc selecionados:"));
    MostraTotais();

    // The not-found notice is given only for this button; tbGravarClick re-reads the list through
    // tbSelecionarClick without it.
    tbSelecionar->OnClick = [this](TObject *s) {
        tbSelecionarClick(s);
        if (QueryCPRPG.Active() && QueryCPRPG.IsEmpty())
            MensagemNadaEncontrado();
    };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

void TFormCpagAprov::MostraTotais()
{
    // Panel 1 shows the number of marked rows and panel 3 the sum of their cprpgv values.
    StatusSelect->Panels(1)->SetText(kv::Decimal(m_quantidade).format(u"##,#00"));
    StatusSelect->Panels(3)->SetText(m_total.format(u"##,#00.00"));
}

void TFormCpagAprov::tbSelecionarClick(TObject *)
{
    // The company code is always :0, and every further value gets the next placeholder from the
    // lambda below.
    QString sql = QStringLiteral(
        "select cast('' as char(1)) as check, cprpgcprempparcod, cprpgfunparcod, cprpg_d_lanc, cprpg_d_competencia, "
        "cprcod, cprpgcprcod, cprpgcod, cprdocnum, cprdocserie, cprdevparcod, pardes, parfan, cprpgdvenc, cprpgv, "
        "cprpgtccod, tcdes, cprpgobs, cprpg_arq_remessa, cprpgparc, cprpg_email_enviado, cprtipo, cprpgdescv, "
        "cprpgmoradiav, cprobs, cpr_cart_codigo, cpr_conta_id, cprdemi, cpr_cc_id, cprrcaparcod, cprdlan, "
        "cprempparcod, cprparcod, cprpgdvenco from cprpg "
        // The instalment's title is found by number and company: two
        // companies hold the same title numbers.
        "join cpr on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod "
        "join par on cprdevparcod = parcod join tc on tccod = cprpgtccod "
        "where cprsta = 'P' and cprpgsta = 'P' and cprtipo in ('CPO','CPF') and cprempparcod = :0 ");
    QVariantList valores{CodigoEmpresa};
    // Appends the value and returns its placeholder: with the company at :0, the first date
    // becomes :1 and the second :2.
    auto valor = [&valores](const QVariant &v) {
        valores << v;
        return QStringLiteral(":%1").arg(valores.size() - 1);
    };
    try {
        if (!CheckQData->Checked()) {
            // One after the other: the placeholders number the values in
            // the order they are added, and the arguments of one call are
            // evaluated in no set order.
            const QString de = valor(DTPVenc1->Date());
            const QString ate = valor(DTPVenc2->Date());
            // ComboData index 1 filters on due date; any other index filters on posting date.
            sql += QStringLiteral("and (cast(%1 as date) between %2 and %3) ")
                       .arg(ComboData->ItemIndex() == 1 ? QStringLiteral("cprpgdvenc") : QStringLiteral("cprpg_d_lanc"),
                            de, ate);
        }
        // Partner, collection type and value are compared as numbers, so text that is not a number
        // is refused here and never reaches the SQL.
        if (!EditDev->Text().trimmed().isEmpty())
            sql += QStringLiteral("and cprdevparcod = cast(%1 as numeric) ")
                       .arg(valor(cpagaprov::numeroFiltro(EditDev, "Parceiro")));
        if (!EditTCCod->Text().trimmed().isEmpty())
            sql += QStringLiteral("and cprpgtccod = cast(%1 as numeric) ")
                       .arg(valor(cpagaprov::numeroFiltro(EditTCCod, "Tipo de Cobrança")));
        // Contains-search: EscapaLike escapes the typed text and % is added on both sides, so
        // typing 12 matches 'A123'.
        if (!EditDoc->Text().trimmed().isEmpty())
            sql += QStringLiteral("and (cast(cprdocnum as varchar) like %1) ")
                       .arg(valor(u'%' + EscapaLike(EditDoc->Text().trimmed()) + u'%'));
        if (!EditNF->Text().trimmed().isEmpty())
            sql += QStringLiteral("and (cpr_notafiscal like %1) ")
                       .arg(valor(u'%' + EscapaLike(EditNF->Text().trimmed()) + u'%'));
        if (!Editnn->Text().trimmed().isEmpty())
            sql += QStringLiteral("and (cprpgnn like %1) ").arg(valor(u'%' + EscapaLike(Editnn->Text().trimmed()) + u'%'));
        if (!EditValorAb->Text().trimmed().isEmpty())
            sql += QStringLiteral("and cprpgv = cast(%1 as numeric) ")
                       .arg(valor(cpagaprov::numeroFiltro(EditValorAb, "Valor")));
        if (!EditObs->Text().trimmed().isEmpty())
            sql += QStringLiteral("and upper(cprpgobs) like %1 ")
                       .arg(valor(u'%' + EscapaLike(EditObs->Text().trimmed().toUpper()) + u'%'));
    } catch (const Exception &e) {
        // A refused number leaves the list, the marks and the counters as they were.
        Mensagem(e.Message(), 4);
        return;
    }
    // One order expression per CBOrdem item, in the same order as the items.
    static const char *const ordens[] = {"cast(cprpgdvenc as date)", "pardes", "cprpgv", "cpr_notafiscal", "cprdocnum"};
    // Clamped into 0..4, so an index of -1 (nothing selected) falls back to due date.
    const int ordem = std::clamp(CBOrdem->ItemIndex(), 0, 4);
    sql += QStringLiteral("order by ") + QString::fromLatin1(ordens[ordem])
           + (CBCresc->Checked() ? QString() : QStringLiteral(" desc"));
    kv::AbreComValores(QueryCPRPG, sql, valores);
    // The new list starts with no marks, so the counters and the title-click state are reset with
    // it.
    m_quantidade = 0;
    m_total = kv::Decimal(0);
    // A space means the next click on the check column's title marks every row.
    m_tituloMarca = QStringLiteral(" ");
    MostraTotais();
    tbGravar->SetEnabled(!QueryCPRPG.IsEmpty());
}

void TFormCpagAprov::MarcaLinha()
{
    if (!QueryCPRPG.Active() || QueryCPRPG.IsEmpty())
        return;
    TField *marca = QueryCPRPG.FieldByName(QStringLiteral("check"));
    // Read before the edit, so the same amount is added when marking and subtracted when
    // unmarking.
    const kv::Decimal v = QueryCPRPG.FieldByName(QStringLiteral("cprpgv"))->AsDecimal();
    const bool marcar = marca->AsString() != cpagaprov::kMarca;
    QueryCPRPG.Edit();
    marca->SetAsString(marcar ? cpagaprov::kMarca : QStringLiteral(" "));
    QueryCPRPG.Post();
    m_quantidade += marcar ? 1 : -1;
    m_total = marcar ? m_total + v : m_total - v;
    MostraTotais();
}

// Sets every row to the same state instead of toggling each row and recounts from zero, so the
// counters stay right even after single-row marks. Clicks alternate between marking all rows and
// clearing them.
void TFormCpagAprov::MarcaTodos()
{
    if (!QueryCPRPG.Active())
        return;
    const bool marcar = m_tituloMarca != cpagaprov::kMarca;
    m_tituloMarca = marcar ? cpagaprov::kMarca : QStringLiteral(" ");
    m_quantidade = 0;
    m_total = kv::Decimal(0);
    // Controls are disabled during the loop so the grid does not follow every row; the cursor ends
    // on the first row.
    QueryCPRPG.DisableControls();
    for (QueryCPRPG.First(); !QueryCPRPG.Eof(); QueryCPRPG.Next()) {
        QueryCPRPG.Edit();
        QueryCPRPG.FieldByName(QStringLiteral("check"))->SetAsString(m_tituloMarca);
        QueryCPRPG.Post();
        if (marcar) {
            ++m_quantidade;
            m_total = m_total + QueryCPRPG.FieldByName(QStringLiteral("cprpgv"))->AsDecimal();
        }
    }
    QueryCPRPG.First();
    QueryCPRPG.EnableControls();
    MostraTotais();
}

void TFormCpagAprov::tbGravarClick(TObject *)
{
    if (!QueryCPRPG.Active())
        return;
    // The keys are copied out so the filter is switched off before any approval runs and before
    // the list is re-read.
    struct Chave {
        int empresa, titulo, parcela;
        QString documento;
    };
    std::vector<Chave> marcadas;
    // The filter shows only marked rows, so this loop visits exactly those.
    QueryCPRPG.SetFiltered(true);
    for (QueryCPRPG.First(); !QueryCPRPG.Eof(); QueryCPRPG.Next())
        marcadas.push_back({QueryCPRPG.FieldByName(QStringLiteral("cprempparcod"))->AsInteger(),
                            QueryCPRPG.FieldByName(QStringLiteral("cprcod"))->AsInteger(),
                            QueryCPRPG.FieldByName(QStringLiteral("cprpgcod"))->AsInteger(),
                            QueryCPRPG.FieldByName(QStringLiteral("cprdocnum"))->AsString().trimmed()});
    QueryCPRPG.SetFiltered(false);
    // An instalment another workstation approved, cancelled or removed since
    // the list was read is not approved here: each is named with the reason.
    QStringList naoAprovadas;
    for (const Chave &c : marcadas) {
        QString situacao;
        try {
            // When this returns false, the reason below is chosen from situacao: empty reads as
            // removed, E as already approved, X as cancelled, and any other value is shown as it
            // stands.
            if (kv::AprovaParcelaPagar(c.empresa, c.titulo, c.parcela, &situacao))
                continue;
        } catch (const std::exception &e) {
            // Those approved before it stay approved; the list shows the rest.
            Mensagem(QString::fromUtf8(e.what()), 4);
            tbSelecionarClick(nullptr);
            return;
        }
        // For situacao X on title 120, instalment 2, the line reads 'Título 120, parcela 2
        // (N.Fiscal …): cancelada por outra estação.'
        const QString motivo = situacao.isEmpty()                  ? QStringLiteral("excluída por outra estação")
                               : situacao == QLatin1String("E") ? QStringLiteral("já aprovada por outra estação")
                               : situacao == QLatin1String("X") ? QStringLiteral("cancelada por outra estação")
                                                                : QStringLiteral("não está mais pendente (situação ")
                                                                      + situacao + QLatin1Char(')');
        naoAprovadas << QStringLiteral("Título %1, parcela %2 (N.Fiscal %3): %4.")
                            .arg(c.titulo)
                            .arg(c.parcela)
                            .arg(c.documento, motivo);
    }
    // With 5 marked and 2 refused, the notice begins '3 de 5 documento(s) aprovado(s).' and then
    // lists the two.
    if (naoAprovadas.isEmpty())
        Mensagem(QStringLiteral("Documentos APROVADOS com sucesso."), 8);
    else
        Mensagem(QStringLiteral("%1 de %2 documento(s) aprovado(s). Não foram aprovadas:\n")
                         .arg(marcadas.size() - std::size_t(naoAprovadas.size()))
                         .arg(marcadas.size())
                     + naoAprovadas.join(QLatin1Char('\n')),
                 4);
    // Re-reading clears every mark, the counters and the title-click state.
    tbSelecionarClick(nullptr);
}

void TFormCpagAprov::LocalizaNaColuna(TColumn *coluna)
{
    // Search is a prefix match on the column's displayed text that ignores case and surrounding
    // spaces; it moves to the first match from the top, so 'ab' finds 'Abc Ltda'.
    if (!coluna || !QueryCPRPG.Active() || QueryCPRPG.IsEmpty())
        return;
    QString valor;
    if (!kv::PerguntaTexto(QStringLiteral("Busca de Documentos"),
                           QStringLiteral("Informe (o/a) ") + coluna->Title()->Caption() + QStringLiteral("."), valor))
        return;
    const TField *f = QueryCPRPG.FindField(coluna->FieldName());
    // A column with no field in the dataset does nothing.
    if (!f)
        return;
    // Rows are numbered from 1, as SetRecNo takes them.
    for (int linha = 1; linha <= QueryCPRPG.RecordCount(); ++linha)
        if (QueryCPRPG.DisplayTextAt(linha, f).trimmed().startsWith(valor.trimmed(), Qt::CaseInsensitive)) {
            QueryCPRPG.SetRecNo(linha);
            return;
        }
    Mensagem(QStringLiteral("Documento não encontrado."), 8);
}
