/*
 * Returns customer cheques that were already settled. The filters build a query of the company's
 * CRC and CRO documents whose status passes f_doc_baixado and whose collection type is CH or CHDV.
 * The results fill a grid in which rows are marked, a return date and reason code (alínea) are
 * typed per row, and re-presentation is toggled by a double click. Saving checks the register
 * date, the return configuration and the reasons, hands every marked row to kv::DevolveCheques in
 * one call, then selects again. The status bar keeps the total value of the marked rows.
 */
#include "finance/cash/TFormDevDoc.h"

#include "core/EstadoBotoes.h"
#include "finance/cash/ListaCheques.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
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
    // Keys reach the form before the focused control.
    SetKeyPreview(true);
    resize(1100, 620);
    ToolBar1 = kv::BarraPadrao(this, {{&tbSelecionar, "tbBuscar"}, {&tbGravar, "tbGravar"}, {nullptr, ""},
                                      {&tbSair, "tbSair"}},
                               60, 36);
    // The standard search slot is reused under its own name and caption; the & makes S its
    // accelerator.
    tbSelecionar->SetName(QStringLiteral("tbSelecionar"));
    tbSelecionar->SetCaption(QStringLiteral("&Selecionar"));
    kv::PainelTituloEm(this, QStringLiteral("DEVOLUCÃO DE CHEQUE [v19.07.05.1]"));
    // The register is looked up by code in cx and searched by description.
    const kv::CodigoBusca cx = kv::CodigoComLookup(
        this, "EditCxCod", "Caixa", 8, 40,
        ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod=:0"),
                    QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes")));
    EditCxCod = cx.codigo, EditCxDes = cx.descricao, bbCx = cx.botao;
    bbCx->SetName(QStringLiteral("bbCx"));
    EditCxDes->SetName(QStringLiteral("EditCxDes"));
    (new TCompCtrl(EditCxCod))->AceitarDigitos();
    kv::RotuloEm(this, "Dt.Devolução", 340, 40);
    DTPConc = kv::DataEm(this, "DTPConc", 340, 56);
    kv::RotuloEm(this, "Vencimento", 8, 86);
    DTPVencDe = kv::DataEm(this, "DTPVencDe", 8, 102);
    DTPVencAte = kv::DataEm(this, "DTPVencAte", 126, 102);
    cbQualquerdataDtVenc = kv::CaixaEm(this, "cbQualquerdataDtVenc", "Qualquer data", 244, 104, 110);
    // Only parties that also appear in cli can be found or described as the customer.
    const kv::CodigoBusca cli = kv::CodigoComLookup(
        this, "EditCli", "Cliente", 360, 86,
        ProvedorSQL(QStringLiteral("select pardes as Descrição from cli join par on parcod = cliparcod where "
                                   "parcod =:0 "),
                    QStringLiteral("select parcod as Código, pardes as Descrição from cli join par on parcod = "
                                   "cliparcod where cast(pardes as varchar(254)) like :0 order by pardes ")));
    EditCli = cli.codigo, EditCliDes = cli.descricao, bbCli = cli.botao;
    bbCli->SetName(QStringLiteral("bbCli"));
    (new TCompCtrl(EditCli))->AceitarDigitos();
    EditNumCheque = kv::TextoFiltroEm(this, "EditNumCheque", "Nº Cheque", 690, 86, 90);
    EditBanCod = kv::TextoFiltroEm(this, "EditBanCod", "Cód.Banco", 788, 86, 70);
    (new TCompCtrl(EditBanCod))->AceitarDigitos();
    EditAgencia = kv::TextoFiltroEm(this, "EditAgencia", "Agência", 866, 86, 80);
    EditContaCorrente = kv::TextoFiltroEm(this, "EditContaCorrente", "Conta Corrente", 954, 86, 120);
    kv::RotuloEm(this, "Situação", 8, 132);
    cbSituacao = kv::ComboLista(this, "cbSituacao",
                                {QStringLiteral("Todos"), QStringLiteral("Depositado"), QStringLiteral("Custodiado"),
                                 QStringLiteral("Antecipado")},
                                8, 148, 120);
    kv::RotuloEm(this, "De", 136, 132);
    DtiSit = kv::DataEm(this, "DtiSit", 136, 148);
    kv::RotuloEm(this, "Até", 254, 132);
    DtfSit = kv::DataEm(this, "DtfSit", 254, 148);
    cbQualquerDataSit = kv::CaixaEm(this, "cbQualquerDataSit", "Qualquer data", 372, 150, 110);
    // The situation dates start unrestricted, so choosing a situation alone lists every cheque
    // that has that date filled.
    cbQualquerDataSit->SetChecked(true);
    EditNF = kv::TextoFiltroEm(this, "EditNF", "Nota Fiscal", 490, 132, 100);
    kv::RotuloEm(this, "Ordenação", 600, 132);
    cbOrdem = kv::ComboLista(this, "cbOrdem",
                             {QStringLiteral("Nº Cheque"), QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Emissão"),
                              QStringLiteral("Cliente")},
                             600, 148, 140);

    // The grid shows the query's fields by name; column 0 is the mark column "check", which the
    // totals read.
    kv::PreparaListaCheques(QueryDoc, DsDoc);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 8, 180, 1080, 380,
                          {{"check", " "},              {"docdemi", "Dt.Emissão"},  {"doc_notafiscal", "Nota Fiscal"},
                           {"docsta", "Status"},        {"docdvenc", "Dt.Venc"},    {"docv", "Valor"},
                           {"docnum", "Núm.Cheque"},    {"docag", "Agência"},       {"doccc", "Conta.Corr"},
                           {"docbancod", "Cód.Ban"},    {"docdevparcod", "Cód.Cli"}, {"clides", "Cliente"},
                           {"doccheqdevdt", "Dt.Devolução"}, {"doctdvchcod", "Cód"},  {"linha", "Alínea"},
                           {"doctccod", "Cód.Cob"},
                           {"tcdes", "Cobrança"},       {"docdpag", "Dt.Pag"},      {"docdbai", "Dt.Baixa"},
                           {"docdonocxcod", "Caixa"},   {"doccod", "Cód.Mov"}});
    // Mark-all acts only on an open, non-empty list and then refreshes the total. The two fields
    // named last are the return date and the reason code, which the user types per row.
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { DBGrid1DblClick(); },
        [this] {
            if (QueryDoc.Active() && !QueryDoc.IsEmpty()) {
                kv::MarcaTodosDaLista(QueryDoc, DBGrid1->Columns(0));
                mostraTotal();
            }
        },
        [] {}, {QStringLiteral("doccheqdevdt"), QStringLiteral("doctdvchcod")});
    // Shows the reason's description from tdvch in column linha. The callback clears the
    // re-presentation mark, so a row whose reason changes must be toggled again by double click.
    kv::LigaColunasCodigo(DBGrid1, QueryDoc,
                          {{QStringLiteral("doctdvchcod"), QStringLiteral("linha"),
                            QStringLiteral("select tdvchdes from tdvch where tdvchcod = :0"),
                            QStringLiteral("select tdvchcod as Código,tdvchdes as Descrição,tdvchmotivo as Motivo from "
                                           "tdvch where cast(tdvchcod as varchar(254)) Like :0 order by tdvchcod")}},
                          [this] { limpaReapresentacao(); });
    StatusBar1 = kv::BarraEstadoEm(this, {300});
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbSelecionar->OnClick = [this](TObject *) { tbSelecionarClick(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Changing the order runs the selection again at once.
    cbOrdem->OnChange = [this](TObject *) { tbSelecionarClick(); };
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
    // All five dates start at the server's date, not the workstation's.
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DTPVencDe, DTPVencAte, DTPConc, DtiSit, DtfSit})
        d->SetDate(hoje);
    CaixaFuncionario(EditCxCod, EditCxDes);
    // Saving stays off until a selection finds rows.
    tbGravar->setEnabled(false);
}

void TFormDevDoc::tbSelecionarClick()
{
    kv::ComAviso([&] {
        // Only the company's own cheques: the debit and the history rows
        // are the current company's.
        QVariantList valores{DTPConc->Date(), CodigoEmpresa};
        const auto valor = [&valores](const QVariant &v) { return kv::ParametroSQL(valores, v); };
        // The two empty one-character columns check and checkreap hold the row mark and the
        // re-presentation mark; distinct keeps one row per doccod.
        QString sql = QStringLiteral(
            "select distinct(doccod), cast('' as char(1)) as check, docdevparcod,pardes as clides,docsta,docdvenc,docv,"
            " docnum, doctccod,tcdes,docbancod,docdesc,docjuros,docdpag,docdbai, docag,doccc,docdlan,docdemi,"
            "doctdvchcod,(select tdvchdes from tdvch where tdvchcod = doctdvchcod) as linha,docdsta, cast('' as "
            "char(1)) as checkreap, docdonocxcod, doc_notafiscal, cast(:0 as date) as doccheqdevdt, doc_conta_id, "
            "doc_cc_id from doc join tc on doctccod=tccod join par on docdevparcod=parcod where doctipo in "
            "('CRC','CRO') and f_doc_baixado(docsta) and tctdoc in ('CH','CHDV') and docempparcod=:1");
        // The due date period applies unless "Qualquer data" is checked.
        if (!cbQualquerdataDtVenc->Checked())
            sql += kv::CondicaoPeriodo("docdvenc", DTPVencDe->Date(), DTPVencAte->Date(), valores);
        // The situation: the date the cheque was deposited, put in custody or
        // advanced, within the period unless any date goes.
        static const char *const situacoes[] = {nullptr, "docdepositdt", "doccustoddt", "docantecipdt"};
        if (const char *data = situacoes[qBound(0, cbSituacao->ItemIndex(), 3)]) {
            sql += QStringLiteral(" and ") + QLatin1String(data) + QStringLiteral(" is not null");
            if (!cbQualquerDataSit->Checked())
                sql += kv::CondicaoPeriodo(data, DtiSit->Date(), DtfSit->Date(), valores);
        }
        // A missing or non-positive code leaves the customer unfiltered; only a code above 0
        // filters.
        if (const int cli = kv::CodigoDoFiltro(EditCli->Text(), QStringLiteral("Cliente")).value_or(0); cli > 0)
            sql += QStringLiteral(" and docdevparcod = ") + valor(cli);
        // The invoice and cheque numbers match partially, so "12" finds both 0012 and 1234.
        if (!EditNF->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and doc_notafiscal like ") + valor(QLatin1Char('%') + EditNF->Text().trimmed() + QLatin1Char('%'));
        if (!EditNumCheque->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and docnum like ")
                   + valor(QLatin1Char('%') + EditNumCheque->Text().trimmed() + QLatin1Char('%'));
        if (const int banco = kv::CodigoDoFiltro(EditBanCod->Text(), QStringLiteral("Cód.Banco")).value_or(0);
            banco > 0)
            sql += QStringLiteral(" and docbancod = ") + valor(banco);
        // Agency and current account must match exactly after trimming.
        if (!EditAgencia->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and docag = ") + valor(EditAgencia->Text().trimmed());
        if (!EditContaCorrente->Text().trimmed().isEmpty())
            sql += QStringLiteral(" and doccc = ") + valor(EditContaCorrente->Text().trimmed());
        static const char *const ordens[] = {"docnum", "docdvenc", "docdemi", "clides"};
        // The order index is clamped the same way; "Cliente" sorts by the alias clides.
        sql += QStringLiteral(" order by ") + QLatin1String(ordens[qBound(0, cbOrdem->ItemIndex(), 3)]);
        kv::AbreComValores(QueryDoc, sql, valores);
        DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
        QueryDoc.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,#00.00"));
        // Saving is enabled only when the selection found rows.
        tbGravar->setEnabled(!QueryDoc.IsEmpty());
        // The row's own values are typed in the grid, which is read-only
        // only while it lists nothing.
        DBGrid1->SetReadOnly(QueryDoc.IsEmpty());
        mostraTotal();
    });
}

// Toggles the current row's mark and refreshes the total; a closed or empty list is ignored.
void TFormDevDoc::MarcarLinha()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::AlternaMarca(QueryDoc);
    mostraTotal();
}

// On the reason column the re-presentation mark is toggled only for a reason whose code is
// positive and whose sigla is DR. Reason 0, or any other sigla, shows a message and returns before
// the row mark changes. On any other column a double click only toggles the row mark.
void TFormDevDoc::DBGrid1DblClick()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    const TField *f = DBGrid1->SelectedField();
    if (f && f->FieldName() == QLatin1String("doctdvchcod")) {
        const int motivo = QueryDoc.FieldByName(QStringLiteral("doctdvchcod"))->AsInteger();
        if (motivo <= 0) {
            Mensagem(QStringLiteral("Informe a Alínea para reapresentar o cheque."), 4);
            return;
        }
        const auto alinea = AbreConsulta(QStringLiteral("select tdvchdes, tdvchsigla from tdvch where tdvchcod = :0"),
                                         motivo);
        if (alinea->FieldByName(QStringLiteral("tdvchsigla"))->AsString().trimmed() != QLatin1String("DR")) {
            Mensagem(QStringLiteral("Alínea ") + alinea->FieldByName(QStringLiteral("tdvchdes"))->AsString().trimmed()
                         + QStringLiteral(" não permite a reapresentação de cheques."),
                     4);
            return;
        }
        QueryDoc.Edit();
        TField *reap = QueryDoc.FieldByName(QStringLiteral("checkreap"));
        // Toggles between "X" and a space; the empty string written by limpaReapresentacao also
        // counts as unmarked.
        reap->SetAsString(reap->AsString() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X"));
        QueryDoc.Post();
    }
    MarcarLinha();
}

// Enters edit only from browse, so a row already being edited just gets the field cleared; nothing
// is posted here.
void TFormDevDoc::limpaReapresentacao()
{
    if (QueryDoc.State() == dsBrowse)
        QueryDoc.Edit();
    QueryDoc.FieldByName(QStringLiteral("checkreap"))->SetAsString(QString());
}

// Sums docv over the marked rows; a closed query shows an empty Decimal.
void TFormDevDoc::mostraTotal()
{
    StatusBar1->Panels(0)->SetText(
        (QueryDoc.Active() ? kv::SomaMarcados(QueryDoc, "docv") : kv::Decimal()).format(u"##,#00.00"));
}

void TFormDevDoc::tbGravarClick()
{
    if (!QueryDoc.Active())
        return;
    // The chosen register must accept the return date before anything is collected.
    if (!ValidaDataCaixa(EditCxCod, DTPConc->DateTime()))
        return;
    std::vector<kv::ChequeDevolvido> cheques;
    // Walks the whole list from the first row, so marks on every row count, not only those in
    // view.
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        if (QueryDoc.FieldByName(QStringLiteral("check"))->AsString() != QLatin1String("X"))
            continue;
        // Each cheque carries its own row's return date and reason code, not the date in DTPConc.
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
    // Any answer other than 6 stops here, before anything is read or stored.
    if (Mensagem(QStringLiteral("Prosseguir devolução?"), 16) != 6)
        return;
    // A non-empty refusal text in the configuration stops the return and is shown as the reason.
    const kv::ConfiguracaoDevolucao config = kv::LeConfiguracaoDevolucao();
    if (!config.recusa.isEmpty()) {
        Mensagem(config.recusa, 8);
        return;
    }
    // kv::RecusaMotivoDevolucao checks the collected cheques; any text it returns is shown and
    // nothing is stored.
    if (const QString semMotivo = kv::RecusaMotivoDevolucao(cheques); !semMotivo.isEmpty()) {
        Mensagem(semMotivo, 8);
        return;
    }
    const int caixa = StrToInt(EditCxCod->Text().trimmed());
    // The register's code and the server time go with the whole list in one call. If it fails, no
    // success messages are shown and the list is not selected again.
    if (!kv::ComAviso([&] { kv::DevolveCheques(cheques, caixa, DataHoraServidor()); }))
        return;
    // Told once the return is stored, cheque by cheque.
    for (std::size_t i = 0; i < cheques.size(); ++i)
        Mensagem(QStringLiteral("Cheque devolvido com sucesso."), 8);
    // Selecting again rebuilds the list, so the marks are cleared and the returned cheques show
    // their new state.
    tbSelecionarClick();
}
