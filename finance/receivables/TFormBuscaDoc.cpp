/*
 * Filters unsettled documents for another screen: the caller passes the query to fill (Alvo), an
 * optional dataset of documents already taken (Cheques), whether cheques are being listed, and the
 * partner role (Papel). FormShow resets the period to the server's date and, in cheque mode, fixes
 * the cobrança type to the first one whose tctdoc is 'CH'. tbSelecionarClick builds one
 * parameterised statement from the filters, opens it into Alvo and then calls AposSelecionar if it
 * is set.
 */
#include "finance/receivables/TFormBuscaDoc.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QRegularExpressionValidator>
#include <QStringList>


TFormBuscaDoc::TFormBuscaDoc(QWidget *parent, TQuery *alvo, TDataSet *cheques, bool listaCheques,
                             const QString &papel)
    : TFormBase(parent), Alvo(alvo), Cheques(cheques), ListaCheques(listaCheques), Papel(papel)
{
    SetName(QStringLiteral("FormBuscaDoc"));
    SetCaption(QStringLiteral("Busca de Documentos"));
    SetKeyPreview(true);
    resize(640, 300);
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *corpo = new TPanel(this);
    corpo->SetName(QStringLiteral("PanelCorpo"));
    corpo->SetAlign(alClient);
    const kv::CodigoBusca tipo = kv::CodigoComLookup(
        corpo, "EditTCCod", "Cobrança", 8, 8,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as "
                                   "char(20)) else cast('-' as char(20)) end) as tcbaidoc,(case when tclancx='S' then "
                                   "cast('LANC NO CAIXA' as char(20)) else cast('-' as char(20)) end) as tclancx from "
                                   "tc where tcdes like :0 order by tcdes")));
    EditTCCod = tipo.codigo;
    EditTCDes = tipo.descricao;
    bbTC = tipo.botao;
    // The partner's register follows the role: customers or suppliers.
    const bool cliente = Papel == QLatin1String("CLIENTE");
    // Spliced after "join" in both lookup statements: Papel "CLIENTE" joins cli on cliparcod =
    // parcod, any other role forn on forparcod.
    const QString tabela = cliente ? QStringLiteral("cli on cliparcod") : QStringLiteral("forn on forparcod");
    const kv::CodigoBusca parceiro = kv::CodigoComBusca(corpo, "EditParCod", "Parceiro", 330, 8);
    EditParCod = parceiro.codigo;
    EditParDes = parceiro.descricao;
    bbPar = parceiro.botao;
    EditParFan = new TEdit(corpo);
    EditParFan->SetName(QStringLiteral("EditParFan"));
    EditParFan->SetReadOnly(true);
    EditParFan->SetBounds(330, 50, 300, 22);
    // The lookup is not kept; it fills the partner's name and fantasy name.
    new TCriadorLookup(EditParCod, {EditParDes, EditParFan}, bbPar,
                       ProvedorSQL(QStringLiteral("select pardes,parfan from par join ") + tabela
                                       + QStringLiteral(" = parcod and parcod=:0 "),
                                   QStringLiteral("select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as "
                                                  "CNPJCPF,parfan as Fantasia from par join ")
                                       + tabela + QStringLiteral(" = parcod and pardes like :0 order by pardes")));
    // Both code edits take digits only; an empty text is still allowed.
    for (TEdit *e : {EditTCCod, EditParCod})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));

    RGData = kv::EscolhaEm(corpo, "RGData", "Data", {QStringLiteral("D.Lanc"), QStringLiteral("D.Venc")}, 1, 8, 80,
                           150, 2);
    DtIni = kv::DataEm(corpo, "DtIni", 170, 96);
    DtFim = kv::DataEm(corpo, "DtFim", 290, 96);
    CheckQualquerData = kv::CaixaEm(corpo, "CheckQualquerData", "Qualquer Data", 410, 98, 120);
    EditDocumento = kv::TextoFiltroEm(corpo, "EditDocumento", "Doc/Cheque", 8, 140, 110);
    EditNotaFiscal = kv::TextoFiltroEm(corpo, "EditNotaFiscal", "N.Fiscal", 128, 140, 110);
    EditNossoNumero = kv::TextoFiltroEm(corpo, "EditNossoNumero", "N.Número", 248, 140, 110);
    EditValor = kv::TextoFiltroEm(corpo, "EditValor", "Valor", 368, 140, 90);
    RGSituacao = kv::EscolhaEm(corpo, "RGSituacao", "Situação",
                               {QStringLiteral("Todos os Títulos"), QStringLiteral("Aguardando Baixa"),
                                QStringLiteral("Aguardando Compensação")},
                               0, 8, 190, 620, 3);

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

void TFormBuscaDoc::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    const QDate hoje = DataHoraServidor().date();
    DtIni->SetDate(hoje);
    DtFim->SetDate(hoje);
    RGData->SetItemIndex(1);
    // In cheque mode the type is fixed: an absent 'CH' type leaves the code empty, and the code is
    // made read-only with its search disabled so it cannot change.
    if (ListaCheques) {
        const QVariant cheque = RetornaValor(QStringLiteral("select tccod from tc where tctdoc = 'CH' limit 1"));
        EditTCCod->SetText(cheque.isNull() ? QString() : cheque.toString());
        EditTCDes->SetText(RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"), cheque).toString());
        EditTCCod->SetReadOnly(true);
        bbTC->SetEnabled(false);
    }
}

void TFormBuscaDoc::tbSelecionarClick(TObject *)
{
    // Codes that are no whole number are refused, never taken as none.
    const int parceiro = TextoParaInteiro(EditParCod->Text());
    // Outside cheque mode a partner is required; in cheque mode 0 just drops the partner filter.
    if (!ListaCheques && parceiro <= 0) {
        Mensagem(QStringLiteral("Selecione um fornecedor para esse tipo de busca!"), 8);
        return;
    }
    QVariantList valores;
    // Appends the value and returns its placeholder numbered by position: the first call gives
    // ":0", the next ":1".
    const auto valor = [&valores](const QVariant &v) {
        valores << v;
        return QStringLiteral(":") + QString::number(valores.size() - 1);
    };
    // Wraps text for a contains match: "12" becomes "%12%".
    const auto contem = [](const QString &t) { return QStringLiteral("%") + t + QStringLiteral("%"); };
    // The amounts stay numeric: exact, as the payment screen adds them up.
    QString sql = QStringLiteral(
        "select docdevparcod, pardes, doccod, cast('' as char(1)) as check, doctipo, docsta, docdvenc, docv, docnum, "
        "doctccod, docbancod, docdescb, docjurosb, docdesc, docjuros, docdpag, docdbai, docag, doccc, doc_pagdoc_id, "
        "cast(docdlan as date) as docdlan, docdsta, docfunparcod, doc_conta_id, doc_notafiscal, docv - "
        "coalesce(docdescb, 0) + coalesce(docjurosb, 0) as valor_pag, tctdoc as cob, tcdes as cobranca, bandes as "
        "banco, conta_descricao as conta, case when docdpag is null then greatest(current_date - docdvenc, 0) else "
        "cast(docdpag as date) - docdvenc end as dias_atraso from doc join tc on tccod = doctccod");
    // Appended straight after "join tc on tccod = doctccod", so the type test joins that inner
    // join's condition and other types drop out as they would in a where. Cheque mode lists
    // CRC/CRO, otherwise CPF/CPO.
    sql += ListaCheques ? QStringLiteral(" and doctipo in ('CRC','CRO') ") : QStringLiteral(" and doctipo in ('CPF','CPO') ");
    QStringList listados;
    // Codes of the documents the caller already holds, so none is offered twice.
    if (Cheques && Cheques->Active()) {
        const TField *codigo = Cheques->FieldByName(QStringLiteral("doccod"));
        for (int r = 1; r <= Cheques->RecordCount(); ++r)
            listados << QString::number(Cheques->ValueAt(r, codigo).toInt());
    }
    // For held codes 12 and 15 one parameter "{12,15}" is cast to integer[] and "doccod <> all"
    // leaves both out; an empty list adds nothing.
    if (!listados.isEmpty())
        sql += QStringLiteral(" and doccod <> all(cast(") + valor(QStringLiteral("{") + listados.join(u',') + u'}')
               + QStringLiteral(" as integer[])) ");
    // Only documents without a settlement date (docdbai) are listed.
    sql += QStringLiteral(" join conta on conta_id = doc_conta_id left join ban on bancod = docbancod left join par on "
                          "parcod = docdevparcod where docdbai is null ");
    if (const int tipo = TextoParaInteiro(EditTCCod->Text()); tipo > 0)
        sql += QStringLiteral(" and doctccod = ") + valor(tipo);
    // A settled document (written off, advanced, a cheque in custody) holds
    // its money in the cash already: it neither pays nor is paid here.
    static const char *const situacoes[] = {"and docsta not in ('EX','RN','DR','DD') and not f_doc_baixado(docsta)",
                                            "and docsta not in ('EX','RN','DR','DD','AC') and not f_doc_baixado(docsta)",
                                            "and docsta in ('AC')"};
    // qBound keeps an index of -1 or past the list within 0 to 2.
    sql += QLatin1Char(' ') + QString::fromLatin1(situacoes[qBound(0, RGSituacao->ItemIndex(), 2)]);
    // The period helper appends its own values to valores, so later valor calls keep numbering
    // after them.
    if (!CheckQualquerData->Checked())
        sql += kv::CondicaoPeriodo(RGData->ItemIndex() == 0 ? "docdlan" : "docdvenc", DtIni->Date(), DtFim->Date(),
                                   valores)
               + QLatin1Char(' ');
    if (parceiro > 0)
        sql += QStringLiteral(" and docdevparcod = ") + valor(parceiro);
    if (const QString t = EditDocumento->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and (docnum like ") + valor(contem(t)) + QStringLiteral(") ");
    if (const QString t = EditNotaFiscal->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and (cast(doc_notafiscal as varchar(254)) like ") + valor(contem(t))
               + QStringLiteral(") ");
    if (const QString t = EditNossoNumero->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and (docnn like ") + valor(contem(t)) + QStringLiteral(") ");
    // The amount is matched as text: "10" matches 10.00 and also 110.50.
    if (const QString t = EditValor->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and cast(docv as varchar(254)) like ") + valor(contem(t));
    sql += QStringLiteral(" order by docdvenc,docnum");
    // Alvo is reopened with the statement before the caller's callback runs.
    kv::AbreComValores(*Alvo, sql, valores);
    if (AposSelecionar)
        AposSelecionar();
}
