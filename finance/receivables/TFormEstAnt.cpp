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
    EditDoc = kv::TextoFiltroEm(this, "EditDoc", "Documento", 8, 80, 100);
    EditNF = kv::TextoFiltroEm(this, "EditNF", "Nota Fiscal", 116, 80, 100);
    EditTCCod = kv::TextoFiltroEm(this, "EditTCCod", "Tipo de cobrança", 224, 80, 100);
    EditDev = kv::TextoFiltroEm(this, "EditDev", "Cliente", 332, 80, 100);
    kv::RotuloEm(this, "Período", 440, 80);
    DTPVenc1 = kv::DataEm(this, "DTPVenc1", 440, 96);
    DTPVenc2 = kv::DataEm(this, "DTPVenc2", 558, 96);
    CheckQData = kv::CaixaEm(this, "CheckQData", "Qualquer Data", 676, 98, 120);
    ComboData = new TComboBox(this);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento"),
                         QStringLiteral("Dt. Pagamento"), QStringLiteral("Dt. Baixa")});
    ComboData->SetItemIndex(1);
    ComboData->setGeometry(440, 126, 150, 22);
    GroupEstorno = new TGroupBox(this, QStringLiteral("Dados do Estorno"));
    GroupEstorno->setGeometry(810, 70, 200, 90);
    kv::RotuloEm(GroupEstorno, "Data de Conciliação", 8, 18);
    DTPcompetencia = kv::DataEm(GroupEstorno, "DTPcompetencia", 8, 34);
    CBCompetencia = kv::CaixaEm(GroupEstorno, "CBCompetencia", "Mesma da Antecipação", 8, 62, 180);
    CBCompetencia->OnClick = [this](TObject *) { DTPcompetencia->setEnabled(!CBCompetencia->Checked()); };

    kv::PreparaListaCheques(QueryDoc, DsDoc);
    QueryDoc.BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName(QStringLiteral("valor_pag"))->AsDecimal() <= kv::Decimal())
            throw Exception(QStringLiteral("O valor do Estorno deve ser maior que zero."));
    };
    QueryDoc.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    };
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 8, 170, 1080, 390,
                          {{"check", " "},           {"doctipo", "Tipo"},          {"docdlan", "Dt.Emissão"},
                           {"docdvenc", "Dt.Venc"},  {"pardes", "Devedor"},        {"tctdoc", "Cob"},
                           {"doc_notafiscal", "Nota Fiscal"}, {"valor_pag", "Valor.Pag"}, {"docdpag", "D.Pag"},
                           {"docnum", "Documento"},  {"docbancod", "Cód.Banco"},   {"docag", "Agência"},
                           {"doccc", "C.Corr"},      {"doc_conta_id", "ID.Conta"}, {"doctccod", "ID.Cobrança"},
                           {"tcdes", "Cobrança"},    {"docsta", "Status"},         {"docdbai", "Data da Baixa"},
                           {"docdevparcod", "ID.Devedor"}, {"docdsta", "Data do Status"}, {"doccod", "ID.Doc"}});
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { MarcarLinha(); }, [] {}, [] {}, {QStringLiteral("valor_pag")});
    StatusBar2 = kv::BarraEstadoEm(this, {100, 300});
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    ToolButton3->OnClick = [this](TObject *) { Selecionar(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };

    const QDateTime agora = DataHoraServidor();
    DTPcompetencia->SetDateTime(agora);
    DTPVenc1->SetDate(agora.date());
    DTPVenc2->SetDate(agora.date());
    const bool alteraConciliacao = kv::ConfigBaixa("conf_alt_comp_est_ant");
    CBCompetencia->SetChecked(!alteraConciliacao);
    GroupEstorno->setVisible(alteraConciliacao);
}

TFormEstAnt::~TFormEstAnt()
{
    if (FormEstAnt == this)
        FormEstAnt = nullptr;
}

void TFormEstAnt::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    SetCaption(QStringLiteral("Estorno de Custódia de Títulos a Receber"));
    tbGravar->setEnabled(false);
}

void TFormEstAnt::Selecionar()
{
    static const char *const datas[] = {"docdlan", "docdvenc", "docdpag", "docdbai"};
    kv::ComAviso([&] {
        QVariantList valores;
        const auto valor = [&valores](const QVariant &v) { return kv::ParametroSQL(valores, v); };
        // Every company's advances: the data module posts each reversal in
        // the document's own company.
        QString sql = QStringLiteral(
            "select docdevparcod,pardes,doccod,cast('' as char(1)) as check,doctipo,docsta,docdvenc,docv,docnum,"
            "doctccod,docbancod,docdescb,docjurosb,docdesc,docjuros,docdpag,docdbai,docag,doccc,cast(docdlan as date) "
            "as docdlan,docdsta,docfunparcod,doc_conta_id,case when (doctipo in ('CRC','CRO') and trim(docparc)<>'') "
            "then cast(doc_notafiscal||'-'||docparc as varchar) when (doctipo in ('CPF','CPO') and "
            "trim(docparc)<>'') then cast(doc_notafiscal||'  '||docparc as varchar) else doc_notafiscal end as "
            "doc_notafiscal,docempparcod,cast(docobs as varchar(254)) as docobs,tctdoc,tcdes,bandes,conta_descricao,"
            "docv as valor_pag from doc left join tc on tccod = doctccod left join ban on bancod = docbancod left "
            "join conta on conta_id = doc_conta_id left join par on docdevparcod=parcod where doctipo in "
            "('CRC','CRO') and docsta in ('AN')");
        if (!CheckQData->Checked() && ComboData->ItemIndex() >= 0)
            sql += QStringLiteral(" and cast(%1 as date) between ").arg(QLatin1String(datas[ComboData->ItemIndex()]))
                   + valor(DTPVenc1->Date()) + QStringLiteral(" and ") + valor(DTPVenc2->Date());
        if (const int tc = kv::CodigoDoFiltro(EditTCCod->Text(), QStringLiteral("Tipo de cobrança")).value_or(0); tc > 0)
            sql += QStringLiteral(" and doctccod=") + valor(tc);
        if (const int dev = kv::CodigoDoFiltro(EditDev->Text(), QStringLiteral("Cliente")).value_or(0); dev > 0)
            sql += QStringLiteral(" and docdevparcod=") + valor(dev);
        if (!EditDoc->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and docnum like ") + valor(QLatin1Char('%') + EditDoc->Text().trimmed() + QLatin1Char('%'));
        if (!EditNF->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and cast(doc_notafiscal as varchar(254)) like ")
                   + valor(QLatin1Char('%') + EditNF->Text().trimmed() + QLatin1Char('%'));
        QueryDoc.SetFiltered(false);
        kv::AbreComValores(QueryDoc, sql + QStringLiteral(" order by docdvenc,docnum"), valores);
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
    StatusBar2->Panels(1)->SetText(
        (QueryDoc.Active() ? kv::SomaMarcados(QueryDoc, "valor_pag") : kv::Decimal()).format(u"##,#00.00"));
}

void TFormEstAnt::tbGravarClick()
{
    if (!QueryDoc.Active())
        return;
    QueryDoc.SetFiltered(true);
    const auto solta = [this] {
        if (QueryDoc.Active())
            QueryDoc.SetFiltered(false);
    };
    if (QueryDoc.IsEmpty()) {
        solta();
        Mensagem(QStringLiteral("Selecione pelo menos um Documento"), 4);
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente efetuar o estorno de antecipação dos documentos marcados?"), 16) != 6) {
        solta();
        return;
    }
    try {
        QObject dono;
        auto *doc = kv::CriaDataModule<TDMDoc>(&dono);
        doc->EstornarAntecipacoes(&QueryDoc, CBCompetencia->Checked(), DTPcompetencia->DateTime());
    } catch (const Exception &e) {
        solta();
        Mensagem(e.Message(), 4);
        return;
    }
    solta();
    Selecionar();
}
