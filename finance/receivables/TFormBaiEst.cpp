/*
 * Reverses the write-off of settled receivable or payable documents of the company. Selecionar
 * lists the documents matching the filter panel into a query whose edits stay cached. The user
 * marks rows and may type a reversal date, and Estornar hands only the marked rows to the document
 * data module. The query's record filter keeps rows marked X and is switched on only around a
 * reversal. Lado picks the document types and the caption, and the workstation clock supplies
 * today's date.
 */
#include "finance/receivables/TFormBaiEst.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/TDMDoc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormBaiEst *FormBaiEst = nullptr;


TFormBaiEst::TFormBaiEst(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormBaiEst"));
    SetCaption(QStringLiteral("Estorno de baixas"));
    SetKeyPreview(true);
    resize(1000, 600);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("ESTORNO DE BAIXAS [v20.01.10.01]"));
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbEstornar = new TToolButton(ToolBar1, QStringLiteral("tbEstornar"), QStringLiteral("&Estornar"));
    tbEstornar->SetHint(QStringLiteral("Baixa Parcelas Efetivadas"));
    // Stays disabled until a selection lists at least one row; tbSelecionarClick enables it again.
    tbEstornar->SetEnabled(false);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    // Each ProvedorSQL pairs the lookup by code (:0 is the code) with the search by description
    // (:0 is a like pattern), one pair for the collection type and one for the debtor.
    const kv::PainelBaixados filtro = kv::CriaPainelBaixados(
        this, "Doc/Cheque", "Cobrança",
        ProvedorSQL(QStringLiteral("select tcdes as Descricao from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes as Descricao from tc where tcdes like :0 order by tcdes")),
        ProvedorSQL(QStringLiteral("select pardes as Descricao,parfan as Fantasia from par where parcod=:0"),
                    QStringLiteral("select parcod,pardes as Descricao,parfan as Fantasia from par where pardes like "
                                   ":0 order by pardes")));
    // A copy of the panel is kept so that tbSelecionarClick can read its filter values; its
    // controls are also copied into the form's own fields below.
    m_filtro = std::make_unique<kv::PainelBaixados>(filtro);
    GroupBoxFiltro = filtro.grupo;
    RGData = filtro.RGData;
    DTP1 = filtro.DTP1;
    DTP2 = filtro.DTP2;
    CheckQualquerData = filtro.CheckQualquerData;
    EditDocumento = filtro.EditDocumento;
    EditNotaFiscal = filtro.EditNotaFiscal;
    EditValor = filtro.EditValor;
    EditTCCod = filtro.EditTCCod;
    EditTCDes = filtro.EditTCDes;
    bbTC = filtro.bbTC;
    EditDevCod = filtro.EditDevCod;
    EditDevDes = filtro.EditDevDes;
    bbDev = filtro.bbDev;
    EditObs = kv::TextoFiltroEm(GroupBoxFiltro, "EditObs", "Obs.", 720, 16, 140);
    EditNossoNumero = kv::TextoFiltroEm(GroupBoxFiltro, "EditNossoNumero", "N.Número", 870, 16, 110);

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    // The marks and the reversal dates live only on the screen.
    QueryDoc.SetCachedUpdates(true);
    // Accepts only rows whose mark is X; it applies only while Filtered is on, which
    // tbEstornarClick sets just for the reversal.
    QueryDoc.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    };
    // Rows come only from the selection, so an insert started from the grid is aborted.
    QueryDoc.BeforeInsert = [](TDataSet *) { Abort(); };
    DsDoc.SetDataSet(&QueryDoc);
    GroupBoxGrade = new TGroupBox(this, QStringLiteral("Documentos a Estornar"));
    GroupBoxGrade->SetName(QStringLiteral("GroupBoxGrade"));
    GroupBoxGrade->SetAlign(alClient);
    DBGrid1 = kv::GradeEm(
        GroupBoxGrade, "DBGrid1", &DsDoc, 0, 0, 0, 0,
        {{"check", " "},          {"doctipo", "Tipo"},          {"docdlan", "Dt.Emissão"},
         {"docdvenc", "Dt.Venc"}, {"dtconciliacao", "Dt. Estorno"}, {"pardes", "Devedor"},
         {"cob", "Cob"},          {"doc_notafiscal", "Nota Fiscal"}, {"docnn", "Nosso. Núm."},
         {"docv", "Valor"},       {"docdescb", "Desc.B"},       {"docjurosb", "Juros.B"},
         {"valor_pag", "Valor.Pag"}, {"docdpag", "D.Pag"},      {"dias_atraso", "Dias.Atraso"},
         {"docnum", "Documento"}, {"docbancod", "Cód.Banco"},   {"banco", "Banco"},
         {"docag", "Agência"},    {"doccc", "C.Corr"},          {"doc_conta_id", "ID.Conta"},
         {"conta", "Conta"},      {"doctccod", "ID.Cobrança"},  {"cobranca", "Cobrança"},
         {"docsta", "Status"},    {"docdesc", "Desc"},          {"docjuros", "Juros"},
         {"docdbai", "Data da Baixa"}, {"docdevparcod", "ID.Devedor"}, {"docdsta", "Data do Status"},
         {"docfunparcod", "Funcionário"}, {"doccod", "ID.Doc"}});
    DBGrid1->SetAlign(alClient);
    // The mark and the reversal date are the only columns typed into.
    for (int i = 1; i < DBGrid1->ColumnCount(); ++i)
        DBGrid1->Columns(i)->SetReadOnly(i != 4);
    m_marcas = std::make_unique<TGridCustomizado>(DBGrid1);
    DBGrid1->OnTitleClick = [this](TColumn *c) { kv::CliqueTituloBaixados(m_marcas.get(), c); };
    StatusBar1 = kv::BarraEstadoEm(this, {200, 200});
    // Any change in the marks refreshes the marked total in the status bar.
    m_marcas->OnTotais = [this](const TCatalogoCampo &) { MostraTotal(); };

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbEstornar->OnClick = [this](TObject *s) { tbEstornarClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormBaiEst::~TFormBaiEst()
{
    // Clears the global only when it points to this form, so it is never left pointing to a
    // destroyed one.
    if (FormBaiEst == this)
        FormBaiEst = nullptr;
}

void TFormBaiEst::FormShow(TObject *Sender)
{
    // Lado is read at every show, so the caption follows the side the form is opened for.
    SetCaption(Lado == kv::LadoReceber ? QStringLiteral("Estorno de Baixa de Títulos a Receber")
                                       : QStringLiteral("Estorno de Baixa de Títulos a Pagar"));
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    // Both filter dates start at the workstation's date, not the server's.
    const QDate hoje = RelogioEstacao().date();
    DTP1->SetDate(hoje);
    DTP2->SetDate(hoje);
}

void TFormBaiEst::tbSelecionarClick(TObject *)
{
    // :0 is today's date, used for the overdue days of unpaid rows, and :1 is the company; the
    // same list goes to CondicoesBaixados with the filter values.
    QVariantList valores{RelogioEstacao().date(), CodigoEmpresa};
    // check starts blank in every row. Note 123 with parcel 2 shows as 123-2 for CRC and CRO, or
    // as 123, two spaces and 2 otherwise. valor_pag of 100 with a 5 discount and 2 of interest is
    // 97. dias_atraso runs from the due date to the payment date, or to :0 when unpaid: due on the
    // 1st and paid on the 11th gives 10.
    QString sql = QStringLiteral(
        "select cast('' as char(1)) as check, doccod, docempparcod, doctipo, docsta, docdlan, docdvenc, "
        "cast(docdpag as date) as dtconciliacao, pardes, tctdoc as cob, case when trim(coalesce(docparc, '')) <> '' "
        "then doc_notafiscal || case when doctipo in ('CRC','CRO') then '-' else '  ' end || docparc else "
        "doc_notafiscal end as doc_notafiscal, docnn, docv, docdescb, docjurosb, docv - coalesce(docdescb, 0) + "
        "coalesce(docjurosb, 0) as valor_pag, docdpag, case when docdpag is null then cast(:0 as date) - docdvenc "
        "else cast(docdpag as date) - docdvenc end as dias_atraso, docnum, docbancod, bandes as banco, docag, "
        "doccc, doc_conta_id, conta_descricao as conta, doctccod, tcdes as cobranca, docdesc, docjuros, docdbai, "
        "docdevparcod, docdsta, docfunparcod, docobs, doc_cc_id from doc left join par on docdevparcod = parcod "
        "left join tc on tccod = doctccod left join ban on bancod = docbancod left join conta on conta_id = "
        "doc_conta_id where doctipo in ");
    sql += Lado == kv::LadoReceber ? QStringLiteral("('CRC','CRO','CRV')") : QStringLiteral("('CPF','CPO')");
    // Only documents with a write-off date and status BA are listed.
    sql += QStringLiteral(" and docempparcod = :1 and docdbai is not null and docsta = 'BA'");
    kv::FiltroBaixados filtro = m_filtro->Filtro();
    // The observation is uppercased before it becomes a condition.
    filtro.observacao = EditObs->Text().toUpper();
    filtro.nossoNumero = EditNossoNumero->Text();
    sql += kv::CondicoesBaixados(filtro, valores) + QStringLiteral(" order by docdvenc, docnum");
    kv::AbreComValores(QueryDoc, sql, valores);
    for (const char *c : {"docv", "docdescb", "docjurosb", "valor_pag"})
        QueryDoc.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryDoc.FieldByName(QStringLiteral("dtconciliacao"))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    QueryDoc.FieldByName(QStringLiteral("dtconciliacao"))->SetEditMask(QStringLiteral("!99/99/00;1;_"));
    m_marcas->DefinirColunaMarcacao(DBGrid1->Columns(0));
    MostraTotal();
    const bool linhasListadas = !QueryDoc.IsEmpty();
    // With no rows the grid is read-only, the mark column takes the info background, and Estornar
    // stays off.
    DBGrid1->SetReadOnly(!linhasListadas);
    DBGrid1->Columns(0)->SetColor(linhasListadas ? clWhite : clInfoBk);
    tbEstornar->SetEnabled(linhasListadas);
}

void TFormBaiEst::MostraTotal()
{
    // Sums valor_pag over the marked rows only, not over the whole list.
    StatusBar1->Panels(0)->SetText(kv::SomaMarcados(QueryDoc, "valor_pag").format(u"##,#00.00"));
}

void TFormBaiEst::tbEstornarClick(TObject *)
{
    if (!QueryDoc.Active())
        return;
    // From here the query shows only the marked rows; the IsEmpty test below and EstornarBaixas
    // both see just these.
    QueryDoc.SetFiltered(true);
    // Drops the filter on each exit path, unless the query was closed meanwhile.
    const auto solta = [this] {
        if (QueryDoc.Active())
            QueryDoc.SetFiltered(false);
    };
    if (QueryDoc.IsEmpty()) {
        Mensagem(QStringLiteral("Selecione pelo menos um documento para Estorno."), 4);
        solta();
        return;
    }
    // Any answer other than 6 cancels and leaves the marks as they were.
    if (Mensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos documentos marcados?"), 16) != 6) {
        solta();
        return;
    }
    try {
        // dono is local to the try block and is the owner passed to the data module.
        QObject dono;
        auto *doc = kv::CriaDataModule<TDMDoc>(&dono);
        doc->EstornarBaixas(&QueryDoc, Lado);
    } catch (const Exception &e) {
        solta();
        Mensagem(e.Message(), 4);
        return;
    }
    Mensagem(QStringLiteral("Contas estornadas com sucesso."), 8);
    // Lists the documents again with the same filters, so the screen reflects the reversal; the
    // filter is dropped after that.
    tbSelecionarClick(nullptr);
    solta();
}
