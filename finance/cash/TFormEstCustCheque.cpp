/*
 * Lists the current company's CRC and CRO cheques with status CS, narrowed by the shared reversal
 * filter, and reverses the custody of the rows marked in the grid. ToolButton3Click builds and
 * opens QueryDoc, and enables tbGravar only when rows come back. MarcarLinha and MarcarTodos set
 * or clear the "X" in the check column, and each refreshes the status-bar total through
 * mostraTotal. tbGravarClick collects the marked rows, checks the chosen competence date against
 * each one, asks for confirmation, and passes each cheque to kv::EstornaCustodia. It then
 * reselects with the same filters.
 */
#include "finance/cash/TFormEstCustCheque.h"

#include "core/EstadoBotoes.h"
#include "finance/cash/ListaCheques.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/cash/CustodiaCheque.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormEstCustCheque *FormEstCustCheque = nullptr;

TFormEstCustCheque::TFormEstCustCheque(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEstCustCheque"));
    SetKeyPreview(true);
    resize(1100, 640);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbGravar, "tbGravar"}, {&ToolButton3, "tbBuscar"}, {nullptr, ""},
                                {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               60, 36);
    tbGravar->SetCaption(QStringLiteral("&Estornar"));
    ToolButton3->SetName(QStringLiteral("ToolButton3"));
    ToolButton3->SetCaption(QStringLiteral("&Selecionar"));
    kv::PainelTituloEm(this, QStringLiteral("ESTORNO DE CUSTÓDIA DE CHEQUE [v14.08.18.01]"));
    // m_filtro owns the filter controls; the named pointers below are aliases of them, and
    // ToolButton3Click reads the filter back through m_filtro.Filtro().
    m_filtro = kv::CriaFiltroListaEstorno(this, 8, 70);
    EditDoc = m_filtro.EditDoc, EditNF = m_filtro.EditNF, EditValor = m_filtro.EditValor;
    EditTCCod = m_filtro.EditTCCod, EditDev = m_filtro.EditDev;
    DTPVenc1 = m_filtro.DTPVenc1, DTPVenc2 = m_filtro.DTPVenc2;
    CheckQData = m_filtro.CheckQData, ComboData = m_filtro.ComboData;
    GroupEstorno = new TGroupBox(this, QStringLiteral("Dados do Estorno"));
    GroupEstorno->setGeometry(830, 70, 200, 90);
    kv::RotuloEm(GroupEstorno, "Data de Competência", 8, 18);
    DTPcompetencia = kv::DataEm(GroupEstorno, "DTPcompetencia", 8, 34);
    CBCompetencia = kv::CaixaEm(GroupEstorno, "CBCompetencia", "Mesma da Antecipação", 8, 62, 170);
    // Checked means each reversal keeps the custody's own competence, passed as mesma to
    // EstornaCustodia; unchecking enables the picker so a date can be chosen.
    CBCompetencia->OnClick = [this](TObject *) { DTPcompetencia->setEnabled(!CBCompetencia->Checked()); };

    kv::PreparaListaCheques(QueryDoc, DsDoc);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 8, 180, 1080, 380,
                          {{"check", " "},          {"doctipo", "Tipo"},         {"docdlan", "Dt.Emissão"},
                           {"docdvenc", "Dt.Venc"}, {"pardes", "Devedor"},       {"doc_notafiscal", "Nota Fiscal"},
                           {"docv", "Valor"},       {"docdescb", "Desc.B"},      {"docjurosb", "Juros.B"},
                           {"valor_pag", "Valor.Pag"}, {"docdpag", "D.Pag"},     {"docnum", "Documento"},
                           {"docbancod", "Cód.Banco"}, {"docag", "Agência"},     {"doccc", "C.Corr"},
                           {"doc_conta_id", "ID.Conta"}, {"doctccod", "ID.Cobrança"}, {"docsta", "Sta"},
                           {"docdsta", "Dt.Sta"},  {"doccod", "Cód.Doc"}});
    // The first callback toggles the current row and the second marks all rows; the third callback
    // is an empty action.
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { MarcarLinha(); }, [this] { MarcarTodos(); }, [] {}, {});
    StatusBar1 = kv::BarraEstadoEm(this, {300});
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    ToolButton3->OnClick = [this](TObject *) { ToolButton3Click(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };

    // The competence date of the reversal is offered only where the company
    // asks for it; otherwise each reversal takes the custody's own.
    const bool alteraCompetencia = kv::ConfigBaixa("conf_alt_comp_est_ant");
    GroupEstorno->setVisible(alteraCompetencia);
    // With the group hidden the box is checked, so tbGravarClick passes mesma as true and skips
    // the date check entirely; when the group is shown the box starts unchecked and the server's
    // date is proposed.
    CBCompetencia->SetChecked(!alteraCompetencia);
    DTPcompetencia->SetDateTime(DataHoraServidor());
}

TFormEstCustCheque::~TFormEstCustCheque()
{
    // Clears the global pointer only while it still points at this form, so destroying another
    // instance leaves it intact.
    if (FormEstCustCheque == this)
        FormEstCustCheque = nullptr;
}

void TFormEstCustCheque::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Modo is read only here, to choose the caption; the selection SQL does not depend on it.
    SetCaption(Modo == QLatin1String("RECEBER") ? QStringLiteral("Estorno de Custódia de cheque a Receber")
                                                 : QStringLiteral("Estorno de Custódia de cheque a Pagar"));
    IniciaForm(this, nullptr);
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    // Gravar stays disabled until a selection returns at least one row.
    tbGravar->setEnabled(false);
}

void TFormEstCustCheque::ToolButton3Click()
{
    kv::ComAviso([&] {
        // Only the company's own cheques: the reversal's history and
        // movement rows are the current company's.
        QVariantList valores{CodigoEmpresa};
        QString sql = QStringLiteral(
            "select cast('' as char(1)) as check,docdevparcod,pardes,doccod,doctipo,docsta,docdvenc,docv,docnum,"
            "doctccod,docbancod,docdescb,docjurosb,(docv-docdescb+docjurosb) as valor_pag,docdesc,docjuros,docdpag,"
            "docdbai,docag,doccc,cast(docdlan as date) as docdlan,docdsta,docfunparcod,doc_conta_id,doc_notafiscal,"
            "docempparcod from doc left join par on docdevparcod=parcod where doctipo in ('CRC','CRO') and docsta in "
            "('CS') and docempparcod=:0");
        // With "any date" checked, the date-kind combo is cleared before the filter is read, so
        // the filter sees ItemIndex -1.
        if (CheckQData->Checked())
            ComboData->SetItemIndex(-1);
        // Appends the filter's conditions to the SQL and their parameters to valores, which
        // already holds the company code bound to :0.
        sql += kv::CondicoesBaixados(m_filtro.Filtro(), valores);
        // The order by due date and then number is also the order in which tbGravarClick collects
        // and reverses the marked cheques.
        kv::AbreComValores(QueryDoc, sql + QStringLiteral(" order by docdvenc,docnum"), valores);
        QueryDoc.FieldByName(QStringLiteral("valor_pag"))->SetDisplayFormat(QStringLiteral("##,#00.00"));
        DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
        tbGravar->setEnabled(!QueryDoc.IsEmpty());
        mostraTotal();
    });
}

void TFormEstCustCheque::MarcarLinha()
{
    // Toggling needs a current row, so a closed or empty query does nothing.
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::AlternaMarca(QueryDoc);
    mostraTotal();
}

void TFormEstCustCheque::MarcarTodos()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::MarcaTodosDaLista(QueryDoc, DBGrid1->Columns(0));
    mostraTotal();
}

void TFormEstCustCheque::mostraTotal()
{
    // Sums valor_pag (docv - docdescb + docjurosb) over the marked rows. For example, 1000 - 50 +
    // 20 gives 970 for one cheque. The panel is blank while the query is closed.
    StatusBar1->Panels(0)->SetText(QueryDoc.Active() ? kv::SomaMarcados(QueryDoc, "valor_pag").format(u"##,#00.00")
                                                     : QString());
}

void TFormEstCustCheque::tbGravarClick()
{
    if (!QueryDoc.Active())
        return;
    // The marks are copied out in one pass, so the date check and the reversals work from a fixed
    // list rather than from the cursor.
    struct Marcado {
        int codigo;
        QString notaFiscal;
        QDateTime custodia;
    };
    std::vector<Marcado> marcados;
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next())
        if (QueryDoc.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
            marcados.push_back({QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger(),
                                QueryDoc.FieldByName(QStringLiteral("doc_notafiscal"))->AsString(),
                                QueryDoc.FieldByName(QStringLiteral("docdsta"))->AsDateTime()});
    if (marcados.empty()) {
        Mensagem(QStringLiteral("Selecione pelo menos um documento."), 4);
        return;
    }
    const bool mesma = CBCompetencia->Checked();
    const QDateTime competencia = DTPcompetencia->DateTime();
    // Only a chosen competence is checked. Dates alone are compared, so a cheque in custody since
    // 10/03 is refused for a competence of 05/03 but accepted for 10/03. One refusal stops the
    // whole run before any cheque is reversed.
    if (!mesma) {
        for (const auto &m : marcados) {
            if (m.custodia.date() > competencia.date()) {
                Mensagem(QStringLiteral("Não é possivel estornar uma custódia de cheque usando uma data de competência "
                                        "anterior à data de competência da antecipação.\r\nO Documento ")
                             + m.notaFiscal + QStringLiteral(" foi antecipado em  ")
                             + m.custodia.toString(QStringLiteral("dd/MM/yyyy"))
                             + QStringLiteral("\r\ne a data selecionada para competência é ")
                             + competencia.toString(QStringLiteral("dd/MM/yyyy")),
                         8);
                return;
            }
        }
    }
    if (Mensagem(QStringLiteral("Deseja realmente efetuar o estorno de custódia dos cheques marcados?"), 16) != 6)
        return;
    // One server timestamp is shared by every reversal of this run.
    const QDateTime agora = DataHoraServidor();
    for (const auto &m : marcados) {
        try {
            const QString aviso = kv::EstornaCustodia(m.codigo, mesma, competencia, agora);
            // A non-empty text returned for a cheque is shown, and the loop goes on to the next
            // cheque.
            if (!aviso.isEmpty())
                Mensagem(aviso, 4);
        } catch (const Exception &e) {
            // Only this cheque is abandoned; the others go on.
            Mensagem(e.Message(), 4);
        }
    }
    // Reselects with the same filters, so the list, the marks and the total reflect the database
    // after the reversals.
    ToolButton3Click();
}
