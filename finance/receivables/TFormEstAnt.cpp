/*
 * Lists advanced receivable documents (types CRC and CRO in status AN) and reverses the marked
 * ones through TDMDoc::EstornarAntecipacoes. Selecionar loads QueryDoc from the filter panel. The
 * grid's double-click and mark-all change each row's check field, and MostrarTotal shows the sum
 * of valor_pag over the marked rows. tbGravarClick turns on the query's filter so only rows marked
 * X remain, hands that filtered query and the reconciliation choice to the data module, then
 * clears the filter and reloads. Each row's amount to reverse is edited in the grid and must be
 * above zero to post.
 */
#include "finance/receivables/TFormEstAnt.h"

#include "core/EstadoBotoes.h"
#include "finance/cash/ListaCheques.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TDataModuleBase.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/TDMDoc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormEstAnt *FormEstAnt = nullptr;

TFormEstAnt::TFormEstAnt(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEstAnt"));
    SetKeyPreview(true);
    resize(1100, 640);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbGravar, "tbGravar"}, {&ToolButton3, "tbBuscar"}, {nullptr, ""},
                                {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               60, 36);
    tbGravar->SetCaption(QStringLiteral("&Estornar"));
    ToolButton3->SetName(QStringLiteral("ToolButton3"));
    ToolButton3->SetCaption(QStringLiteral("&Selecionar"));
    kv::PainelTituloEm(this, QStringLiteral("ESTORNO DE ANTECIPAÇÃO [v21.02.02.01]"));
    m_filtro = kv::CriaFiltroListaEstorno(this, 8, 70);
    // Keeps direct pointers to the filter panel's editors, while Selecionar reads the panel as a
    // whole through m_filtro.Filtro().
    EditDoc = m_filtro.EditDoc, EditNF = m_filtro.EditNF, EditValor = m_filtro.EditValor;
    EditTCCod = m_filtro.EditTCCod, EditDev = m_filtro.EditDev;
    DTPVenc1 = m_filtro.DTPVenc1, DTPVenc2 = m_filtro.DTPVenc2;
    CheckQData = m_filtro.CheckQData, ComboData = m_filtro.ComboData;
    GroupEstorno = new TGroupBox(this, QStringLiteral("Dados do Estorno"));
    GroupEstorno->setGeometry(830, 70, 200, 90);
    kv::RotuloEm(GroupEstorno, "Data de Conciliação", 8, 18);
    DTPcompetencia = kv::DataEm(GroupEstorno, "DTPcompetencia", 8, 34);
    CBCompetencia = kv::CaixaEm(GroupEstorno, "CBCompetencia", "Mesma da Antecipação", 8, 62, 180);
    // Checked means the reversal keeps the advance's own date, so the picker is enabled only while
    // the box is unchecked.
    CBCompetencia->OnClick = [this](TObject *) { DTPcompetencia->setEnabled(!CBCompetencia->Checked()); };

    kv::PreparaListaCheques(QueryDoc, DsDoc);
    // Runs on each post of an edited row: a valor_pag of 0.00 or below, for example a typed
    // -10.00, raises the exception and the row is not posted.
    QueryDoc.BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName(QStringLiteral("valor_pag"))->AsDecimal() <= kv::Decimal())
            throw Exception(QStringLiteral("O valor do Estorno deve ser maior que zero."));
    };
    // Takes effect only while Filtered is on (set in tbGravarClick): any row whose check field is
    // not exactly X is hidden.
    QueryDoc.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    };
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 8, 180, 1080, 380,
                          {{"check", " "},           {"doctipo", "Tipo"},          {"docdlan", "Dt.Emissão"},
                           {"docdvenc", "Dt.Venc"},  {"pardes", "Devedor"},        {"tctdoc", "Cob"},
                           {"doc_notafiscal", "Nota Fiscal"}, {"valor_pag", "Valor.Pag"}, {"docdpag", "D.Pag"},
                           {"dias_atraso", "Dias.Atraso"}, {"docnum", "Documento"}, {"docbancod", "Cód.Banco"},
                           {"docag", "Agência"},
                           {"doccc", "C.Corr"},      {"doc_conta_id", "ID.Conta"}, {"doctccod", "ID.Cobrança"},
                           {"tcdes", "Cobrança"},    {"docsta", "Status"},         {"docdbai", "Data da Baixa"},
                           {"docdevparcod", "ID.Devedor"}, {"docdsta", "Data do Status"}, {"doccod", "ID.Doc"}});
    // The second handler marks every row through column 0 and refreshes the total, and does
    // nothing on an inactive or empty list.
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { MarcarLinha(); },
        [this] {
            if (QueryDoc.Active() && !QueryDoc.IsEmpty()) {
                kv::MarcaTodosDaLista(QueryDoc, DBGrid1->Columns(0));
                MostrarTotal();
            }
        },
        [] {}, {QStringLiteral("valor_pag")});
    StatusBar2 = kv::BarraEstadoEm(this, {100, 300});
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    ToolButton3->OnClick = [this](TObject *) { Selecionar(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };

    const QDateTime agora = DataHoraServidor();
    DTPcompetencia->SetDateTime(agora);
    DTPVenc1->SetDate(agora.date());
    DTPVenc2->SetDate(agora.date());
    // With the setting off, the box is checked and the group hidden, so the advance's own date is
    // used. With it on, the group is shown with the box unchecked and the server time already in
    // the picker.
    const bool alteraConciliacao = kv::ConfigBaixa("conf_alt_comp_est_ant");
    CBCompetencia->SetChecked(!alteraConciliacao);
    GroupEstorno->setVisible(alteraConciliacao);
}

TFormEstAnt::~TFormEstAnt()
{
    // Clears the global only while it still points to this instance, so destroying a different
    // instance leaves it alone.
    if (FormEstAnt == this)
        FormEstAnt = nullptr;
}

void TFormEstAnt::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    SetCaption(QStringLiteral("Estorno de Custódia de Títulos a Receber"));
    // Estornar stays off until Selecionar returns at least one row.
    tbGravar->setEnabled(false);
}

void TFormEstAnt::Selecionar()
{
    kv::ComAviso([&] {
        // The days overdue count to this workstation's day when unpaid.
        QVariantList valores{QDate::currentDate()};
        // Every company's advances: the data module posts each reversal in
        // the document's own company.
        QString sql = QStringLiteral(
            "select docdevparcod,pardes,doccod,cast('' as char(1)) as check,doctipo,docsta,docdvenc,docv,docnum,"
            "doctccod,docbancod,docdescb,docjurosb,docdesc,docjuros,docdpag,docdbai,docag,doccc,cast(docdlan as date) "
            "as docdlan,docdsta,docfunparcod,doc_conta_id,case when (doctipo in ('CRC','CRO') and trim(docparc)<>'') "
            "then cast(doc_notafiscal||'-'||docparc as varchar) when (doctipo in ('CPF','CPO') and "
            "trim(docparc)<>'') then cast(doc_notafiscal||'  '||docparc as varchar) else doc_notafiscal end as "
            "doc_notafiscal,docempparcod,cast(docobs as varchar(254)) as docobs,tctdoc,tcdes,bandes,conta_descricao,"
            "docv as valor_pag,cast(coalesce(docdpag, :0) as date) - cast(docdvenc as date) as dias_atraso from doc "
            "left join tc on tccod = doctccod left join ban on bancod = docbancod left "
            "join conta on conta_id = doc_conta_id left join par on docdevparcod=parcod where doctipo in "
            "('CRC','CRO') and docsta in ('AN')");
        // The filter panel's conditions are appended using the same value list, so their
        // parameters come after :0.
        sql += kv::CondicoesBaixados(m_filtro.Filtro(), valores);
        // The marked-only filter is switched off before reopening, so the new result is listed in
        // full rather than through the X test.
        QueryDoc.SetFiltered(false);
        kv::AbreComValores(QueryDoc, sql + QStringLiteral(" order by docdvenc,docnum"), valores);
        // Set on every load, once the query is open with its new fields.
        QueryDoc.FieldByName(QStringLiteral("valor_pag"))->SetDisplayFormat(QStringLiteral("#,#00.00"));
        tbGravar->setEnabled(!QueryDoc.IsEmpty());
        // The row's own values are typed in the grid, which is read-only
        // only while it lists nothing.
        DBGrid1->SetReadOnly(QueryDoc.IsEmpty());
        MostrarTotal();
    });
}

void TFormEstAnt::MarcarLinha()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::AlternaMarca(QueryDoc);
    MostrarTotal();
}

void TFormEstAnt::MostrarTotal()
{
    // Sums valor_pag over the marked rows, or shows zero when nothing is loaded; for example,
    // marked rows of 120.00 and 30.50 put 150.50 in panel 1.
    StatusBar2->Panels(1)->SetText(
        (QueryDoc.Active() ? kv::SomaMarcados(QueryDoc, "valor_pag") : kv::Decimal()).format(u"##,#00.00"));
}

void TFormEstAnt::tbGravarClick()
{
    if (!QueryDoc.Active())
        return;
    // With the filter on, OnFilterRecord leaves only rows marked X. An empty result below
    // therefore means nothing is marked, and the data module sees only the marked rows.
    QueryDoc.SetFiltered(true);
    // Removes the filter on every exit path, but only while the query is still active.
    const auto solta = [this] {
        if (QueryDoc.Active())
            QueryDoc.SetFiltered(false);
    };
    if (QueryDoc.IsEmpty()) {
        solta();
        Mensagem(QStringLiteral("Selecione pelo menos um Documento"), 4);
        return;
    }
    // Only reply code 6 goes on; any other answer removes the filter and stops.
    if (Mensagem(QStringLiteral("Deseja realmente efetuar o estorno de antecipação dos documentos marcados?"), 16) != 6) {
        solta();
        return;
    }
    try {
        // The data module is created under this local owner, which goes out of scope when the try
        // block ends.
        QObject dono;
        auto *doc = kv::CriaDataModule<TDMDoc>(&dono);
        // The checkbox decides whether the advance's own date is kept; otherwise the picker's date
        // and time are passed.
        doc->EstornarAntecipacoes(&QueryDoc, CBCompetencia->Checked(), DTPcompetencia->DateTime());
    } catch (const Exception &e) {
        solta();
        Mensagem(e.Message(), 4);
        return;
    }
    solta();
    // Reloads from the database so the list reflects the reversal.
    Selecionar();
}
