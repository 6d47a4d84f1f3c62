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
    EditDoc = kv::TextoFiltroEm(this, "EditDoc", "Documento", 8, 80, 100);
    EditNF = kv::TextoFiltroEm(this, "EditNF", "Nota Fiscal", 116, 80, 100);
    EditTCCod = kv::TextoFiltroEm(this, "EditTCCod", "Tipo de cobrança", 224, 80, 100);
    EditDev = kv::TextoFiltroEm(this, "EditDev", "Cliente", 332, 80, 100);
    EditValor = kv::TextoFiltroEm(this, "EditValor", "Valor", 440, 80, 100);
    kv::RotuloEm(this, "Período", 548, 80);
    DTPVenc1 = kv::DataEm(this, "DTPVenc1", 548, 96);
    DTPVenc2 = kv::DataEm(this, "DTPVenc2", 666, 96);
    CheckQData = kv::CaixaEm(this, "CheckQData", "Qualquer Data", 784, 98, 120);
    ComboData = new TComboBox(this);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento"),
                         QStringLiteral("Dt. Pagamento"), QStringLiteral("Dt. Baixa")});
    ComboData->SetItemIndex(1);
    ComboData->setGeometry(548, 126, 150, 22);
    GroupEstorno = new TGroupBox(this, QStringLiteral("Dados do Estorno"));
    GroupEstorno->setGeometry(910, 70, 180, 90);
    kv::RotuloEm(GroupEstorno, "Data de Competência", 8, 18);
    DTPcompetencia = kv::DataEm(GroupEstorno, "DTPcompetencia", 8, 34);
    CBCompetencia = kv::CaixaEm(GroupEstorno, "CBCompetencia", "Mesma da Antecipação", 8, 62, 170);
    CBCompetencia->OnClick = [this](TObject *) { DTPcompetencia->setEnabled(!CBCompetencia->Checked()); };

    kv::PreparaListaCheques(QueryDoc, DsDoc);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 8, 160, 1080, 400,
                          {{"check", " "},          {"doctipo", "Tipo"},         {"docdlan", "Dt.Emissão"},
                           {"docdvenc", "Dt.Venc"}, {"pardes", "Devedor"},       {"doc_notafiscal", "Nota Fiscal"},
                           {"docv", "Valor"},       {"docdescb", "Desc.B"},      {"docjurosb", "Juros.B"},
                           {"valor_pag", "Valor.Pag"}, {"docdpag", "D.Pag"},     {"docnum", "Documento"},
                           {"docbancod", "Cód.Banco"}, {"docag", "Agência"},     {"doccc", "C.Corr"},
                           {"doc_conta_id", "ID.Conta"}, {"doctccod", "ID.Cobrança"}, {"docsta", "Sta"},
                           {"docdsta", "Dt.Sta"},  {"doccod", "Cód.Doc"}});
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
    CBCompetencia->SetChecked(!alteraCompetencia);
    DTPcompetencia->SetDateTime(DataHoraServidor());
}

TFormEstCustCheque::~TFormEstCustCheque()
{
    if (FormEstCustCheque == this)
        FormEstCustCheque = nullptr;
}

void TFormEstCustCheque::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    SetCaption(Modo == QLatin1String("RECEBER") ? QStringLiteral("Estorno de Custódia de cheque a Receber")
                                                 : QStringLiteral("Estorno de Custódia de cheque a Pagar"));
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    tbGravar->setEnabled(false);
}

void TFormEstCustCheque::ToolButton3Click()
{
    static const char *const datas[] = {"docdlan", "docdvenc", "docdpag", "docdbai"};
    kv::ComAviso([&] {
        // Only the company's own cheques: the reversal's history and
        // movement rows are the current company's.
        QVariantList valores{CodigoEmpresa};
        const auto valor = [&valores](const QVariant &v) { return kv::ParametroSQL(valores, v); };
        QString sql = QStringLiteral(
            "select cast('' as char(1)) as check,docdevparcod,pardes,doccod,doctipo,docsta,docdvenc,docv,docnum,"
            "doctccod,docbancod,docdescb,docjurosb,(docv-docdescb+docjurosb) as valor_pag,docdesc,docjuros,docdpag,"
            "docdbai,docag,doccc,cast(docdlan as date) as docdlan,docdsta,docfunparcod,doc_conta_id,doc_notafiscal,"
            "docempparcod from doc left join par on docdevparcod=parcod where doctipo in ('CRC','CRO') and docsta in "
            "('CS') and docempparcod=:0");
        if (CheckQData->Checked())
            ComboData->SetItemIndex(-1);
        else if (ComboData->ItemIndex() >= 0)
            sql += QStringLiteral(" and cast(%1 as date) between ").arg(QLatin1String(datas[ComboData->ItemIndex()]))
                   + valor(DTPVenc1->Date()) + QStringLiteral(" and ") + valor(DTPVenc2->Date());
        if (!EditTCCod->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and doctccod=") + valor(StrToInt(EditTCCod->Text().trimmed()));
        if (!EditDev->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and docdevparcod=") + valor(StrToInt(EditDev->Text().trimmed()));
        if (!EditDoc->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and docnum like ") + valor(QLatin1Char('%') + EditDoc->Text().trimmed() + QLatin1Char('%'));
        if (!EditNF->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and cast(doc_notafiscal as varchar(254)) like ")
                   + valor(QLatin1Char('%') + EditNF->Text().trimmed() + QLatin1Char('%'));
        if (!EditValor->Text().trimmed().isEmpty()) {
            kv::Decimal v;
            if (!kv::Decimal::tryParseBr(EditValor->Text().trimmed(), &v))
                throw Exception(QStringLiteral("Valor inválido."));
            sql += QStringLiteral(" and docv = cast(") + valor(v.toString(4)) + QStringLiteral(" as numeric)");
        }
        kv::AbreComValores(QueryDoc, sql + QStringLiteral(" order by docdvenc,docnum"), valores);
        QueryDoc.FieldByName(QStringLiteral("valor_pag"))->SetDisplayFormat(QStringLiteral("##,#00.00"));
        DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
        tbGravar->setEnabled(!QueryDoc.IsEmpty());
        mostraTotal();
    });
}

void TFormEstCustCheque::MarcarLinha()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::AlternaMarca(QueryDoc);
    mostraTotal();
}

void TFormEstCustCheque::MarcarTodos()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    TColumn *coluna = DBGrid1->Columns(0);
    const bool marcar = coluna->Title()->Caption() != QLatin1String("X");
    coluna->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        QueryDoc.Edit();
        QueryDoc.FieldByName(QStringLiteral("check"))->SetAsString(marcar ? QStringLiteral("X") : QStringLiteral(" "));
        QueryDoc.Post();
    }
    QueryDoc.First();
    mostraTotal();
}

void TFormEstCustCheque::mostraTotal()
{
    StatusBar1->Panels(0)->SetText(QueryDoc.Active() ? kv::SomaMarcados(QueryDoc, "valor_pag").format(u"##,#00.00")
                                                     : QString());
}

void TFormEstCustCheque::tbGravarClick()
{
    if (!QueryDoc.Active())
        return;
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
    const QDateTime agora = DataHoraServidor();
    for (const auto &m : marcados) {
        try {
            const QString aviso = kv::EstornaCustodia(m.codigo, mesma, competencia, agora);
            if (!aviso.isEmpty())
                Mensagem(aviso, 4);
        } catch (const Exception &e) {
            // Only this cheque is abandoned; the others go on.
            Mensagem(e.Message(), 4);
        }
    }
    ToolButton3Click();
}
