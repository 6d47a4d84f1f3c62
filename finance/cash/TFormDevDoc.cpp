#include "finance/cash/TFormDevDoc.h"

#include "core/EstadoBotoes.h"
#include "finance/cash/ListaCheques.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/DevolucaoCheque.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormDevDoc *FormDevDoc = nullptr;

TFormDevDoc::TFormDevDoc(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormDevDoc"));
    SetCaption(QStringLiteral("Devolução de Cheques"));
    SetKeyPreview(true);
    resize(1100, 620);
    ToolBar1 = kv::BarraPadrao(this, {{&tbSelecionar, "tbBuscar"}, {&tbGravar, "tbGravar"}, {nullptr, ""},
                                      {&tbSair, "tbSair"}},
                               60, 36);
    tbSelecionar->SetName(QStringLiteral("tbSelecionar"));
    tbSelecionar->SetCaption(QStringLiteral("&Selecionar"));
    kv::PainelTituloEm(this, QStringLiteral("DEVOLUCÃO DE CHEQUE [v19.07.05.1]"));
    EditCxCod = kv::TextoFiltroEm(this, "EditCxCod", "Caixa", 8, 80, 60);
    EditCxDes = kv::TextoFiltroEm(this, "EditCxDes", "", 72, 80, 200);
    EditCxDes->setReadOnly(true);
    kv::RotuloEm(this, "Dt.Devolução", 280, 80);
    DTPConc = kv::DataEm(this, "DTPConc", 280, 96);
    kv::RotuloEm(this, "Vencimento", 420, 80);
    DTPVencDe = kv::DataEm(this, "DTPVencDe", 420, 96);
    DTPVencAte = kv::DataEm(this, "DTPVencAte", 538, 96);
    cbQualquerdataDtVenc = kv::CaixaEm(this, "cbQualquerdataDtVenc", "Qualquer data", 656, 98, 120);
    EditCli = kv::TextoFiltroEm(this, "EditCli", "Cliente", 780, 80, 80);
    EditNumCheque = kv::TextoFiltroEm(this, "EditNumCheque", "Nº Cheque", 868, 80, 100);
    EditNF = kv::TextoFiltroEm(this, "EditNF", "Nota Fiscal", 976, 80, 100);

    kv::PreparaListaCheques(QueryDoc, DsDoc);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 8, 140, 1080, 420,
                          {{"check", " "},              {"docdemi", "Dt.Emissão"},  {"doc_notafiscal", "Nota Fiscal"},
                           {"docsta", "Status"},        {"docdvenc", "Dt.Venc"},    {"docv", "Valor"},
                           {"docnum", "Núm.Cheque"},    {"docag", "Agência"},       {"doccc", "Conta.Corr"},
                           {"docbancod", "Cód.Ban"},    {"docdevparcod", "Cód.Cli"}, {"clides", "Cliente"},
                           {"doccheqdevdt", "Dt.Devolução"}, {"doctdvchcod", "Cód"}, {"doctccod", "Cód.Cob"},
                           {"tcdes", "Cobrança"},       {"docdpag", "Dt.Pag"},      {"docdbai", "Dt.Baixa"},
                           {"docdonocxcod", "Caixa"},   {"doccod", "Cód.Mov"}});
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { MarcarLinha(); }, [] {}, [] {},
        {QStringLiteral("doccheqdevdt"), QStringLiteral("doctdvchcod")});
    StatusBar1 = kv::BarraEstadoEm(this, {300});
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbSelecionar->OnClick = [this](TObject *) { tbSelecionarClick(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormDevDoc::~TFormDevDoc()
{
    if (FormDevDoc == this)
        FormDevDoc = nullptr;
}

void TFormDevDoc::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DTPVencDe, DTPVencAte, DTPConc})
        d->SetDate(hoje);
    CaixaFuncionario(EditCxCod, EditCxDes);
    tbGravar->setEnabled(false);
}

void TFormDevDoc::tbSelecionarClick()
{
    kv::ComAviso([&] {
        // Only the company's own cheques: the debit and the history rows
        // are the current company's.
        QVariantList valores{DTPConc->Date(), CodigoEmpresa};
        const auto valor = [&valores](const QVariant &v) { return kv::ParametroSQL(valores, v); };
        QString sql = QStringLiteral(
            "select distinct(doccod), cast('' as char(1)) as check, docdevparcod,pardes as clides,docsta,docdvenc,docv,"
            " docnum, doctccod,tcdes,docbancod,docdesc,docjuros,docdpag,docdbai, docag,doccc,docdlan,docdemi,"
            "doctdvchcod,docdsta, docdonocxcod, doc_notafiscal, cast(:0 as date) as doccheqdevdt, doc_conta_id, "
            "doc_cc_id from doc join tc on doctccod=tccod join par on docdevparcod=parcod where doctipo in "
            "('CRC','CRO') and docsta in ('BA','AN','CS') and tctdoc in ('CH','CHDV') and docempparcod=:1");
        if (!cbQualquerdataDtVenc->Checked())
            sql += QStringLiteral(" and cast(docdvenc as date) between ") + valor(DTPVencDe->Date())
                   + QStringLiteral(" and ") + valor(DTPVencAte->Date());
        if (const int cli = kv::CodigoDoFiltro(EditCli->Text(), QStringLiteral("Cliente")).value_or(0); cli > 0)
            sql += QStringLiteral(" and docdevparcod = ") + valor(cli);
        if (!EditNF->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and doc_notafiscal like ") + valor(QLatin1Char('%') + EditNF->Text().trimmed() + QLatin1Char('%'));
        if (!EditNumCheque->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and docnum like ")
                   + valor(QLatin1Char('%') + EditNumCheque->Text().trimmed() + QLatin1Char('%'));
        kv::AbreComValores(QueryDoc, sql + QStringLiteral(" order by docnum"), valores);
        QueryDoc.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,#00.00"));
        tbGravar->setEnabled(!QueryDoc.IsEmpty());
        mostraTotal();
    });
}

void TFormDevDoc::MarcarLinha()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::AlternaMarca(QueryDoc);
    mostraTotal();
}

void TFormDevDoc::mostraTotal()
{
    StatusBar1->Panels(0)->SetText(
        (QueryDoc.Active() ? kv::SomaMarcados(QueryDoc, "docv") : kv::Decimal()).format(u"##,#00.00"));
}

void TFormDevDoc::tbGravarClick()
{
    if (!QueryDoc.Active())
        return;
    if (!ValidaDataCaixa(EditCxCod, DTPConc->DateTime()))
        return;
    std::vector<kv::ChequeDevolvido> cheques;
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        if (QueryDoc.FieldByName(QStringLiteral("check"))->AsString() != QLatin1String("X"))
            continue;
        cheques.push_back({QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger(),
                           QueryDoc.FieldByName(QStringLiteral("docsta"))->AsString().trimmed(),
                           QueryDoc.FieldByName(QStringLiteral("docnum"))->AsString(),
                           QueryDoc.FieldByName(QStringLiteral("doctdvchcod"))->AsInteger(),
                           QueryDoc.FieldByName(QStringLiteral("doccheqdevdt"))->AsDateTime()});
    }
    if (cheques.empty()) {
        Mensagem(QStringLiteral("Selecione ao menos um documento."), 8);
        return;
    }
    if (Mensagem(QStringLiteral("Prosseguir devolução?"), 16) != 6)
        return;
    const kv::ConfiguracaoDevolucao config = kv::LeConfiguracaoDevolucao();
    if (!config.recusa.isEmpty()) {
        Mensagem(config.recusa, 8);
        return;
    }
    if (const QString semMotivo = kv::RecusaMotivoDevolucao(cheques); !semMotivo.isEmpty()) {
        Mensagem(semMotivo, 8);
        return;
    }
    const int caixa = StrToInt(EditCxCod->Text().trimmed());
    if (!kv::ComAviso([&] { kv::DevolveCheques(cheques, caixa, DataHoraServidor()); }))
        return;
    // Told once the return is stored, cheque by cheque.
    for (std::size_t i = 0; i < cheques.size(); ++i)
        Mensagem(QStringLiteral("Cheque devolvido com sucesso."), 8);
    tbSelecionarClick();
}
