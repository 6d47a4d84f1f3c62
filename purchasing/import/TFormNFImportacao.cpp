/*
 * Drives the import invoice entry screen over the datasets of `TDMImportacao`: header `QNF`, items
 * `QNFI`, expenses `QNFOD`, and instalments `QCPRPg`. Exit, key and lookup handlers check each
 * field as the user leaves it. The item panel `EditsItem` maps to a `kv::PainelItemImportacao`
 * through member pointers, so `painel` and `mostraPainel` move a whole item in one step. New,
 * alter, save and delete go through `m_servico`; a save snapshots the datasets and restores them
 * if it fails. Items are typed one by one or filled from a declaration XML into a new, empty
 * invoice. The static `UltimaDeclaracao` carries declaration data into the next item.
 */
#include "purchasing/import/TFormNFImportacao.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/PainelEdits.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasData.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "purchasing/entry/CabecalhoEntrada.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "purchasing/import/DeclaracaoImportacao.h"
#include "purchasing/import/RegrasNFImportacao.h"
#include "purchasing/import/TDMImportacao.h"
#include "purchasing/import/TFormNFImportacaoIncluiItem.h"
#include "purchasing/import/TServicoNFImportacao.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>

TFormNFImportacao *FormNFImportacao = nullptr;
// Because it is static, the last declaration data is shared by every instance of the screen and
// lasts until `tbNovoClick` clears it.
TFormNFImportacao::Declaracao TFormNFImportacao::UltimaDeclaracao;
namespace {

// The invoice's add-item dialog, preset with the customs data last used;
// what it confirmed comes back in the item.
bool DialogoItemNotaImportacao(TFormNFImportacao &tela, kv::ItemDialogoImportacao &item)
{
    TDMImportacao &dm = *tela.DM();
    // The dialog gets the company, the invoice's supplier, the operation's status and kind, and
    // the items dataset.
    TFormNFImportacaoIncluiItem dialogo(CodigoEmpresa, kv::InteiroCampo(dm.QNF, "nfparcod"), dm.Operacao.status,
                                        dm.Operacao.tipoOperacao, &dm.QNFI, &tela);
    dialogo.EditDICodExport->SetText(item.exportador);
    // An empty UF selects the first entry. Otherwise the UF's position in the list is used, or -1
    // when it is not there.
    dialogo.cbDIUF->SetItemIndex(item.uf.isEmpty() ? 0 : kv::UFsDesembaraco().indexOf(item.uf));
    dialogo.EditDILocal->SetText(item.local);
    dialogo.EditDIDtDesemb->SetText(item.dataDesembaraco);
    dialogo.ShowModal();
    // If the dialog is cancelled, `item` keeps the preset values and nothing is read back.
    if (!dialogo.Confirmado)
        return false;
    // Codes are trimmed and passed through `toInt`, so a non-numeric text gives 0.
    item.produto = dialogo.EditProCod->Text().trimmed().toInt();
    item.embalagem = dialogo.EditUveCod->Text().trimmed().toInt();
    item.multiplicador = TextoParaValor(dialogo.EditMult->Text());
    item.cst = dialogo.EditCST->Text().trimmed();
    item.cfop = dialogo.EditCFOP->Text().trimmed();
    item.cstIPI = dialogo.EditCSTIPI->Text().trimmed();
    item.cstPisCofins = dialogo.EditCSTPisCofins->Text().trimmed();
    item.exportador = dialogo.EditDICodExport->Text().trimmed();
    item.uf = dialogo.cbDIUF->Text();
    item.local = dialogo.EditDILocal->Text().trimmed();
    item.dataDesembaraco = dialogo.EditDIDtDesemb->Text();
    return true;
}

} // namespace

// The hook can be replaced; `ItemDaDeclaracao` refuses to run when it is empty.
std::function<bool(TFormNFImportacao &, kv::ItemDialogoImportacao &)> TFormNFImportacao::DialogoItem =
    DialogoItemNotaImportacao;

namespace tformnfimportacao {

QString dinheiro(const kv::Decimal &v)
{
    // Two decimal places with grouped thousands, used for every total label on the screen.
    return v.format(u"#,##0.00");
}

} // namespace tformnfimportacao

QString TFormNFImportacao::TituloRotina()
{
    return QStringLiteral("ENTRADA DE IMPORTAÇÃO [v26.01.26.01]");
}

void TFormNFImportacao::bbCFOPClick(TObject *Sender)
{
    // The CFOPs listed are those of the supplier's origin.
    if (inteiro("nfparcod") <= 0) {
        // Without a supplier, any CFOP already typed is cleared rather than kept.
        editItem(QStringLiteral("EditCFOP"))->Clear();
        Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
        return;
    }
    m_lookupCFOP->ExecutarLookup(Sender);
}

// --- creation and life cycle

void TFormNFImportacao::FormCreate(TObject *Sender)
{
    // The base form runs first, so the controls and data module exist before they are used here.
    TFormCRUDDataSet::FormCreate(Sender);
    // A product-key mode saved in the registry replaces the button's design caption; an empty
    // value keeps it.
    const QString modo = LeRegistro(QStringLiteral("nf_bbpro_Caption"));
    if (!modo.isEmpty())
        bbPro->SetCaption(modo);
    SetHint(QStringLiteral("Despesas que não são divididas, item a item, "
                           "automaticamente pelo sistema,\rou seja, "
                           "despesas rateadas manualmente, distribuídas entre os "
                           "itens necessários"));
    PageControl1->SetActivePageIndex(0);
    // Defaults are set only on edits with no handler of their own. The specific exit handlers
    // below call `SaiCampo` themselves.
    for (kv::EditBase *e : findChildren<kv::EditBase *>()) {
        if (!e->OnEnter)
            e->OnEnter = [](TObject *s) { EntraCampo(s); };
        if (!e->OnExit)
            e->OnExit = [](TObject *s) { SaiCampo(s); };
    }
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };

    // A positive number is a pending import invoice of this company. Any answer but yes discards
    // it; a failed discard is only reported. Either way `NotaReabrir` becomes 0, so `FormShow`
    // opens nothing to resume.
    NotaReabrir = kv::NotaImportacaoPendente(CodigoEmpresa);
    if (NotaReabrir > 0 && Mensagem(QString::fromUtf8(kv::MensagemImportacaoPendente), 16) != mrYes) {
        try {
            kv::DescartaNotaImportacaoPendente(NotaReabrir);
        } catch (const Exception &e) {
            Mensagem(e.Message(), 4);
        }
        NotaReabrir = 0;
    }
    // Applies the enabling rules once for the starting state.
    EstadoCRUD1aoMudarDeEstado(estadoAtual);
}

void TFormNFImportacao::FormShow(TObject *Sender)
{
    TFormCRUDDataSet::FormShow(Sender);
    // The header query opens on `NotaReabrir`.
    TQuery &nf = m_dm->QNF;
    nf.Close();
    nf.Params[0].SetAsInteger(NotaReabrir);
    AbreTabela(&nf);
    // Without a pending invoice the after-scroll handler is called by hand so the dependent
    // datasets follow the header just opened. A pending invoice instead gets its accounts and goes
    // straight into edit.
    if (NotaReabrir <= 0) {
        m_dm->QNFAfterScroll(&nf);
        return;
    }
    CarregarContaCentroCusto();
    tbAlterarClick(tbAlterar);
}

bool TFormNFImportacao::editando() const
{
    const TDataSetState s = m_dm->QNF.State();
    return s == dsInsert || s == dsEdit;
}

bool TFormNFImportacao::inserindo() const
{
    return m_dm->QNF.State() == dsInsert;
}

bool TFormNFImportacao::possuiItens() const
{
    return m_dm->QNFI.Active() && !m_dm->QNFI.IsEmpty();
}

// Returns 0 while `QNF` is closed, so callers can test for a missing code with `<= 0` alone.
int TFormNFImportacao::inteiro(const char *campo) const
{
    const TQuery &nf = m_dm->QNF;
    return nf.Active() ? nf.FieldByName(QString::fromLatin1(campo))->AsInteger() : 0;
}

QString TFormNFImportacao::texto(const char *campo) const
{
    const TQuery &nf = m_dm->QNF;
    return nf.Active() ? nf.FieldByName(QString::fromLatin1(campo))->AsString().trimmed() : QString();
}

void TFormNFImportacao::tbNovoClick(TObject *)
{
    // If `Novo` fails, the message is shown and none of the item or declaration state below is
    // reset.
    try {
        m_servico->Novo();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    cbModelo->SetItemIndex(0);
    PageControl1->SetActivePageIndex(0);
    // A new invoice starts with no remembered declaration and is not from a declaration file.
    UltimaDeclaracao = Declaracao();
    DaDeclaracao = false;
    LimparItem();
    habilitaImportar();
}

void TFormNFImportacao::tbAlterarClick(TObject *)
{
    try {
        m_servico->Alterar();
        PageControl1->SetActivePageIndex(0);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormNFImportacao::tbBuscarClick(TObject *)
{
    // A search would move away from the row being edited, so it is refused while editing.
    if (editando())
        return;
    if (Pesquisa(kv::SqlBuscaNotaImportacao(CodigoEmpresa), &m_dm->DsNF, nullptr, true))
        CarregarContaCentroCusto();
}

void TFormNFImportacao::CarregarContaCentroCusto()
{
    // The account and cost centre stored for the invoice take priority. Only when there are none
    // are the edits cleared and filled from the operation.
    const auto contas = kv::ContaCentroCustoDaNota(inteiro("nfcod"));
    if (contas) {
        EditContaCod->SetText(QString::number(contas->conta));
        EditContaDes->SetText(contas->contaDescricao);
        EditCentroCustoCod->SetText(QString::number(contas->centroCusto));
        EditCentroCustoDes->SetText(contas->centroCustoDescricao);
        return;
    }
    for (TEdit *e : {EditContaCod, EditContaDes, EditCentroCustoCod, EditCentroCustoDes})
        e->Clear();
    AplicarOperacao();
}

void TFormNFImportacao::AplicarOperacao()
{
    // The freight kind is open to the operation chosen that consumes
    // purchase orders (the order then says who pays the freight).
    m_dm->AtualizarOperacao();
    PanelTf->SetEnabled(m_dm->Operacao.cped);
    // The instalment controls open only when the operation generates payables and the invoice is
    // being edited.
    const bool pagar = m_dm->Operacao.geraCPR;
    for (QWidget *w : std::initializer_list<QWidget *>{Edit1, EditTCCod, Edit2, MkVenc, bbTC})
        w->setEnabled(pagar && editando());
    const int operacao = inteiro("nfopnfcod");
    // With no operation chosen the account edits keep what they show.
    if (operacao <= 0)
        return;
    // The edits are cleared first. Each default is then written only when its code is positive, so
    // a missing one leaves its pair empty.
    const kv::ContaCentroCusto c = kv::ContaCentroCustoDaOperacao(operacao);
    for (TEdit *e : {EditContaCod, EditContaDes, EditCentroCustoCod, EditCentroCustoDes})
        e->Clear();
    if (c.centroCusto > 0) {
        EditCentroCustoCod->SetText(QString::number(c.centroCusto));
        EditCentroCustoDes->SetText(c.centroCustoDescricao);
    }
    if (c.conta > 0) {
        EditContaCod->SetText(QString::number(c.conta));
        EditContaDes->SetText(c.contaDescricao);
    }
}

void TFormNFImportacao::bbOpNFClick(TObject *Sender)
{
    if (m_lookupOperacao->ExecutarLookup(Sender))
        AplicarOperacao();
}

void TFormNFImportacao::confereDuplicidade()
{
    // A stored invoice is not checked again; only a new one is compared with the company's others.
    if (!inserindo())
        return;
    kv::ConfereNotaImportacaoDuplicada(CodigoEmpresa, inteiro("nfparcod"), inteiro("nfnum"), texto("nfserie"));
}

void TFormNFImportacao::fornecedorEscolhido()
{
    TQuery &nf = m_dm->QNF;
    // The supplier now shown is the one a later change is measured against.
    m_fornecedorEntrada = QString::number(inteiro("nfparcod"));
    m_fornecedorDes = EditForDes->Text();
    m_fornecedorFan = EditForFan->Text();
    // The purchase order is cleared with the new supplier. The exit date takes the emission date
    // when it is empty.
    nf.FieldByName(QStringLiteral("nfpccod"))->Clear();
    if (nf.FieldByName(QStringLiteral("nfdtsai"))->IsNull())
        nf.FieldByName(QStringLiteral("nfdtsai"))->SetValue(nf.FieldByName(QStringLiteral("nfdtemi"))->Value());
    confereDuplicidade();
    // Instalments already entered are deleted and the instalment totals are redrawn.
    ApagaRegistros(&m_dm->DsCPRPg);
    MostrarTotaisParcelas();
}

void TFormNFImportacao::bbFornClick(TObject *Sender)
{
    // Outside edit the button does nothing. With items present or no operation, the message
    // explains why; a missing operation also clears the supplier.
    if (!editando())
        return;
    try {
        if (possuiItens())
            throw Exception(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"));
        if (inteiro("nfopnfcod") <= 0) {
            m_dm->QNF.FieldByName(QStringLiteral("nfparcod"))->Clear();
            throw Exception(QStringLiteral("Informe a operação desta nota fiscal."));
        }
        if (m_lookupFornecedor->ExecutarLookup(Sender))
            fornecedorEscolhido();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

// Runs only while inserting. The typed code is checked against the supplier on entry.
void TFormNFImportacao::DBEdit1Exit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!inserindo())
        return;
    TQuery &nf = m_dm->QNF;
    try {
        if (inteiro("nfopnfcod") <= 0) {
            nf.FieldByName(QStringLiteral("nfparcod"))->Clear();
            throw Exception(QStringLiteral("Informe a operação desta nota fiscal."));
        }
        const QString digitado = DBEdit1->Text().trimmed();
        // Both sides go through `toInt`, so "0012" and "12" match, and an empty text reads as "0".
        if (QString::number(digitado.toInt()) == QString::number(m_fornecedorEntrada.toInt()))
            return;
        if (possuiItens()) {
            // With items present, the supplier code and both of its texts are put back as they
            // were on entry before the refusal.
            if (m_fornecedorEntrada.isEmpty())
                nf.FieldByName(QStringLiteral("nfparcod"))->Clear();
            else
                nf.FieldByName(QStringLiteral("nfparcod"))->SetAsInteger(m_fornecedorEntrada.toInt());
            DBEdit1->SetText(m_fornecedorEntrada);
            EditForDes->SetText(m_fornecedorDes);
            EditForFan->SetText(m_fornecedorFan);
            throw Exception(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"));
        }
        // The supplier is taken only when the lookup succeeds and leaves a positive code.
        if (m_lookupFornecedor->ExecutarLookup(Sender) && inteiro("nfparcod") > 0)
            fornecedorEscolhido();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

// Runs only while inserting a new invoice. The emission date is measured against the invoice's
// creation time, not the current clock.
void TFormNFImportacao::DBEdit6Exit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!inserindo())
        return;
    TQuery &nf = m_dm->QNF;
    TField *emissao = nf.FieldByName(QStringLiteral("nfdtemi"));
    if (emissao->IsNull())
        return;
    // A date later than the creation day is refused, and focus goes back to the date. The exit
    // date is not filled in that case.
    if (kv::DataPosteriorAoDia(emissao->AsDateTime(), nf.FieldByName(QStringLiteral("nfcadhorario"))->AsDateTime())) {
        Mensagem(QStringLiteral("A data de emissão não pode ser posterior à data atual."), 4);
        kv::FocaSePossivel(DBEdit6);
        return;
    }
    if (nf.FieldByName(QStringLiteral("nfdtsai"))->IsNull())
        nf.FieldByName(QStringLiteral("nfdtsai"))->SetValue(emissao->Value());
}

void TFormNFImportacao::DBEdit7Exit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!editando())
        return;
    TQuery &nf = m_dm->QNF;
    TField *emissao = nf.FieldByName(QStringLiteral("nfdtemi"));
    TField *saida = nf.FieldByName(QStringLiteral("nfdtsai"));
    if (emissao->IsNull() || saida->IsNull())
        return;
    // An exit date before the emission date is refused first; the future-date check below is only
    // reached when the order is right.
    if (kv::SaidaAntesDaEmissao(emissao->AsDateTime(), saida->AsDateTime())) {
        Mensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."), 4);
        kv::FocaSePossivel(DBEdit7);
        return;
    }
    // Other kinds are refused a future exit date by the save.
    if (kv::DataPosteriorAoDia(saida->AsDateTime(), nf.FieldByName(QStringLiteral("nfcadhorario"))->AsDateTime())
        && kv::TipoDaOperacao(inteiro("nfopnfcod")) == QLatin1String("EF")) {
        Mensagem(QStringLiteral("A data de saída não pode ser posterior à data atual."), 4);
        kv::FocaSePossivel(DBEdit7);
    }
}

void TFormNFImportacao::DBEdit5Exit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!editando())
        return;
    const TQuery &nf = m_dm->QNF;
    // Reads each value as a Decimal.
    const auto v = [&nf](const char *c) { return nf.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    // The invoice total is recomputed from five header values each time this field is left while
    // editing.
    m_dm->QNF.FieldByName(QStringLiteral("nfvl"))
        ->SetAsDecimal(
            kv::ValorNotaImportacao(v("nfbcicms"), v("nfvlpro"), v("nfvloutrasdesp"), v("nfvlipi"), v("nfvlicms")));
}

void TFormNFImportacao::DBRadioGroupTfChange()
{
    const QString novo = DBRadioGroupTf->Value();
    // If the freight kind is locked, the value held on entry is written back, or null when it was
    // empty.
    if (kv::TipoFreteTravado(m_dm->QNFOD, novo, m_tipoFreteEntrada, CodigoEmpresa)) {
        Mensagem(QString::fromUtf8(kv::MensagemTipoFreteTravado), 8);
        m_dm->QNF.FieldByName(QStringLiteral("nftipofrete"))
            ->SetValue(m_tipoFreteEntrada.isEmpty() ? QVariant() : QVariant(m_tipoFreteEntrada));
    }
}

void TFormNFImportacao::tbGravarClick(TObject *)
{
    if (!editando())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar esta nota fiscal?"), 16) != mrYes)
        return;
    // A save that does not go through leaves the invoice as the user left
    // it: header, lines, expenses, instalments and the observation.
    kv::TelaDigitada digitada(this, {&m_dm->QNF, &m_dm->QNFI, &m_dm->QNFOD, &m_dm->QNFE, &m_dm->QCPR, &m_dm->QCPRPg});
    digitada.Guarda(m_observacao);
    try {
        // A code typed and not yet left has not been looked up.
        if (auto *focado = dynamic_cast<QWidget *>(ActiveControl()))
            for (const auto &[codigo, lookup] : m_lookups)
                if (codigo == focado && lookup->CodigoAlterado() && !lookup->ExecutarLookup(codigo))
                    Abort();
        // The cost centre must parse as a number and be positive.
        bool numero = false;
        const int centro = EditCentroCustoCod->Text().trimmed().toInt(&numero);
        if (!numero || centro <= 0)
            throw Exception(QStringLiteral("Informe o Centro de Custo."));
        // An account that does not parse reads as 0 and is refused.
        const int conta = EditContaCod->Text().trimmed().toInt();
        if (conta <= 0)
            throw Exception(QStringLiteral("Informe a Conta Gerencial."));
        TQuery &nf = m_dm->QNF;
        // The model stored is the first two characters of the combo's text.
        nf.FieldByName(QStringLiteral("nfmodelo"))->SetAsString(cbModelo->Text().left(2));
        confereDuplicidade();
        const kv::PerguntaDataSaida pergunta =
            kv::PerguntaSaida(nf.FieldByName(QStringLiteral("nfdtemi"))->AsDateTime(),
                              nf.FieldByName(QStringLiteral("nfdtsai"))->AsDateTime());
        // Any answer but yes ends the save through `EAbort`, which the catch below passes over
        // without a message.
        if (pergunta != kv::PerguntaDataSaida::Nenhuma && Mensagem(kv::TextoPerguntaSaida(pergunta), 16) != mrYes)
            Abort();
        const QString observacao = Mnfobs->Text();
        // The observation is sent only when it differs from the one loaded; `nullopt` leaves the
        // stored text alone.
        m_servico->Gravar(conta, centro,
                          observacao != m_observacao ? std::optional<QString>(observacao) : std::nullopt);
        digitada.Gravada();
        m_observacao = observacao;
        // The code is read before the close, while the posted row is still current.
        const int nfcod = inteiro("nfcod");
        // The stored invoice again, with its number and its postings.
        nf.Close();
        nf.Params[0].SetAsInteger(nfcod);
        AbreTabela(&nf);
        CarregarContaCentroCusto();
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        digitada.Restaura();
        PageControl1->SetActivePageIndex(0);
        TratarExcecaoDataSet(e, nullptr);
    } catch (const Exception &e) {
        digitada.Restaura();
        PageControl1->SetActivePageIndex(0);
        if (!e.Message().isEmpty())
            Mensagem(e.Message(), 4);
    }
}

void TFormNFImportacao::tbExcluirClick(TObject *)
{
    const int nfcod = inteiro("nfcod");
    // With no stored invoice, or while editing, there is nothing to delete.
    if (nfcod <= 0 || editando())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), 16) != mrYes)
        return;
    const QString status = kv::StatusEntrada(nfcod);
    // A return whose credit was already spent on a loading's settlement
    // cannot go (the check says why).
    if (status != QLatin1String("EX") && m_dm->Operacao.tipoOperacao.trimmed() == QLatin1String("DC")
        && !ValidaCreditoDevolucaoCancelamento(inteiro("nfdevolnfcod"),
                                               m_dm->QNF.FieldByName(QStringLiteral("nfvl"))->AsDecimal()))
        return;
    // An empty text allows the deletion; any other text is the reason it is refused.
    const QString recusa = kv::ConfereExclusaoImportacao(nfcod, status, m_dm->Operacao, CodigoEmpresa, CodigoUsuario,
                                                         inteiro("nfconhecfretecod"));
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    m_servico->Excluir();
}

// --- state and record

void TFormNFImportacao::EstadoCRUD1aoMudarDeEstado(TEstadoTela)
{
    // One flag drives colour and enabling for the header, instalment and item controls.
    const bool edicao = editando();
    habilitaImportar();
    cbDIUF->setEnabled(edicao);
    for (TEdit *e : {EditCentroCustoCod, EditContaCod, Edit1, EditTCCod, Edit2})
        e->SetColor(edicao ? clWindow : clBtnFace);
    for (const auto &[e, membro] : EditsItem) {
        // Read-only item edits keep their colour but are still enabled or disabled with the rest.
        if (!e->ReadOnly())
            e->SetColor(edicao ? clWindow : clBtnFace);
        e->setEnabled(edicao);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{EditCentroCustoCod, EditContaCod, Mnfobs, cbModelo, bbTC, bbOpNF,
                                                       bbTransp, bbCentroCusto, bbConta, bbForn, bbPro, bbseta, bbCFOP,
                                                       LabelPed, DBEditPed, MkVenc, Edit1, EditTCCod, Edit2})
        w->setEnabled(edicao);
}

void TFormNFImportacao::carregaObservacao()
{
    m_observacao = kv::ObservacaoEntrada(inteiro("nfcod"));
    Mnfobs->SetText(m_observacao);
}

// The operation's defaults are applied only outside edit, so a record change during edit does not
// overwrite the account edits.
void TFormNFImportacao::EstadoCRUD1aoMudarDeRegistro(TDataSet *)
{
    carregaObservacao();
    const kv::DescricoesNotaImportacao d = kv::DescricoesDaNotaImportacao(inteiro("nfcod"));
    EditForDes->SetText(d.fornecedor);
    EditForFan->SetText(d.fantasia);
    EditTranspDes->SetText(d.transportadora);
    EditOpNFDes->SetText(d.operacao);
    EditNFNum->SetText(d.numero);
    EditNFSerie->SetText(d.serie);
    MostrarTotais();
    MostrarTotaisParcelas();
    if (!editando())
        AplicarOperacao();
}

// --- items

kv::PainelItemImportacao TFormNFImportacao::painel() const
{
    kv::PainelItemImportacao p;
    // Each edit's text is written into the struct member it is paired with.
    for (const auto &[e, membro] : EditsItem)
        p.*membro = e->Text();
    p.DIUF = cbDIUF->Text();
    return p;
}

void TFormNFImportacao::mostraPainel(const kv::PainelItemImportacao &p)
{
    for (const auto &[e, membro] : EditsItem)
        e->SetText(p.*membro);
    // A UF missing from the list sets index -1, which leaves the combo with no selection.
    cbDIUF->SetItemIndex(kv::UFsDesembaraco().indexOf(p.DIUF.trimmed()));
}

void TFormNFImportacao::bbsetaClick(TObject *)
{
    const QString modo = bbPro->Caption();
    // The modes cycle Pro. → Ref. → C.B. → Pro.; any other caption goes to Pro.
    bbPro->SetCaption(modo == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : modo == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                      : QStringLiteral("Pro."));
}

bool TFormNFImportacao::ListarProdutos()
{
    QStringList linha;
    // The list is limited to the company and the invoice's supplier. Column 0 holds the product
    // and column 1 its packaging.
    if (!kv::EscolheLinhaBuscaParametros(kv::SqlBuscaProdutoImportacao(), {CodigoEmpresa, inteiro("nfparcod")}, linha))
        return false;
    return carregaProduto(kv::ChaveProdutoImportacao::Codigo, linha.value(0), linha.value(1).toInt());
}

// Lookup runs in order. First the typed code is tried with the packaging already shown. Then it is
// tried by the current key mode. Last, the supplier's product list is offered, unless a search is
// already open.
bool TFormNFImportacao::ValidarProduto()
{
    const QString digitado = Edit10->Text().trimmed();
    if (digitado.isEmpty())
        return false;
    using C = kv::ChaveProdutoImportacao;
    // A packaging already chosen (from a list, or the item opened) is kept:
    // the product is read with it, and only a product the supplier does not
    // supply in it goes on to the list.
    const int embalagem = EditUveCod->Text().trimmed().toInt();
    if (embalagem > 0 && carregaProduto(C::Codigo, QString::number(digitado.toInt()), embalagem))
        return true;
    const QString modo = bbPro->Caption();
    const C chave = modo == QLatin1String("Ref.")   ? C::Referencia
                    : modo == QLatin1String("C.B.") ? C::CodigoBarras
                                                    : C::Codigo;
    // Only codes are normalised, so "0042" becomes "42". References and barcodes are used as
    // typed.
    const QString codigo = chave == C::Codigo ? QString::number(digitado.toInt()) : digitado;
    if (carregaProduto(chave, codigo, 0))
        return true;
    // Not among the supplier's products: the list of them.
    return !PesquisaAberta && ListarProdutos();
}

// Looks up the product's packagings for this supplier and returns false when there are none. A
// given packaging is used as is. With no packaging, a single match is taken directly, while
// several are offered as a list for the first match's product.
bool TFormNFImportacao::carregaProduto(kv::ChaveProdutoImportacao chave, const QString &codigo, int embalagem)
{
    const std::vector<kv::EmbalagemImportacao> achados =
        kv::EmbalagensParaImportacao(chave, codigo, CodigoEmpresa, inteiro("nfparcod"));
    if (achados.empty())
        return false;
    int escolhida = embalagem > 0 ? embalagem : achados.front().embalagem;
    if (embalagem <= 0 && achados.size() > 1) {
        QStringList linha;
        if (!kv::EscolheLinhaBuscaParametros(kv::SqlBuscaEmbalagemImportacao(), {achados.front().produto}, linha))
            return false;
        escolhida = linha.value(0).toInt();
    }
    const auto e = std::find_if(achados.begin(), achados.end(),
                                [escolhida](const kv::EmbalagemImportacao &a) { return a.embalagem == escolhida; });
    // The packaging picked, whether given or from the list, must be one of the matches found.
    if (e == achados.end())
        return false;
    // Starts from the panel as it stands, so only the product fields change and the item's other
    // values stay.
    kv::PainelItemImportacao p = painel();
    p.Produto = QString::number(e->produto);
    p.ProDes = e->descricao;
    p.ProRef = e->referencia;
    p.Embalagem = QString::number(e->embalagem);
    p.UveDes = e->embalagemDes;
    p.UN = e->unidade;
    // Up to four decimals with no padding; for example, 12.5 shows as "12.5".
    p.Mult = e->multiplicador.format(u"#0.####");
    mostraPainel(p);
    return true;
}

void TFormNFImportacao::Edit10Entra()
{
    // Leading zeros are dropped, so "007" and "7" count as the same code when compared later.
    m_codigoLembrado = TiraZerosEsquerda(Edit10->Text().trimmed());
    m_desLembrada = editItem(QStringLiteral("EditProDes"))->Text();
    m_uveLembrada = EditUveCod->Text();
}

void TFormNFImportacao::Edit10Change()
{
    // Typing a different code clears the old description and packaging; returning to the
    // remembered code leaves them.
    if (TiraZerosEsquerda(Edit10->Text().trimmed()) == m_codigoLembrado)
        return;
    editItem(QStringLiteral("EditProDes"))->Clear();
    EditUveCod->Clear();
}

void TFormNFImportacao::Edit10Exit(TObject *Sender)
{
    SaiCampo(Sender);
    // Nothing happens outside edit, while an item is being opened from the grid, or when the code
    // is empty.
    if (!editando() || m_abrindoItem || Edit10->Text().trimmed().isEmpty())
        return;
    if (inteiro("nfparcod") <= 0) {
        Edit10->Clear();
        Mensagem(QStringLiteral("Selecione o Fornecedor"), 4);
        return;
    }
    // The code as it was: its texts back, and no lookup nor question again.
    if (TiraZerosEsquerda(Edit10->Text().trimmed()) == m_codigoLembrado) {
        editItem(QStringLiteral("EditProDes"))->SetText(m_desLembrada);
        EditUveCod->SetText(m_uveLembrada);
        return;
    }
    if (ValidarProduto())
        VerificarItemExistente();
}

void TFormNFImportacao::VerificarItemExistente()
{
    TQuery &itens = m_dm->QNFI;
    // Focus moves to quantity first and stays there when the product and packaging are not yet
    // among the items.
    kv::FocaSePossivel(editItem(QStringLiteral("EditQtde")));
    if (!possuiItens()
        || !itens.Locate(QStringLiteral("nfiprocod;nfiuvecod"),
                         QVariantList{Edit10->Text().trimmed().toInt(), EditUveCod->Text().trimmed().toInt()}))
        return;
    // Alter loads the item into the panel, delete removes it, and any other answer clears the
    // panel.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar"))
        mostraPainel(kv::PainelDoItem(itens));
    else if (escolha == QLatin1String("mrExcluir"))
        ExcluirItem();
    else
        LimparItem();
}

void TFormNFImportacao::EditValorExit(TObject *Sender)
{
    SaiCampo(Sender);
    // No taxes are suggested for an invoice filled from a declaration file, nor for an empty
    // product code.
    if (!editando() || DaDeclaracao || Edit10->Text().trimmed().isEmpty())
        return;
    kv::PainelItemImportacao p = painel();
    kv::SugereImpostosImportacao(p, m_dm->Operacao, inteiro("nfparcod"), CodigoEmpresa);
    const Declaracao &d = UltimaDeclaracao;
    // The last item's declaration data replaces the suggested values, but only when it had a
    // declaration number.
    if (!d.numero.isEmpty()) {
        p.DInum = d.numero;
        p.DIdtReg = d.dataRegistro;
        p.DICodExport = d.exportador;
        p.DIUF = d.uf;
        p.DILocal = d.local;
        p.DIDtDesemb = d.dataDesembaraco;
    }
    mostraPainel(p);
}

void TFormNFImportacao::Edit2KeyPress(TObject *Sender, QChar &Key)
{
    auto *e = dynamic_cast<TEdit *>(Sender);
    // Keys other than Enter are filtered as numeric input.
    if (Key != QChar(13)) {
        if (e)
            FiltraValor(Key, e->Text(), false, false);
        return;
    }
    // Enter is swallowed, so it does not reach the edit.
    Key = QChar();
    if (!editando())
        return;
    // Enter on the Siscomex value, the panel's last field, adds the item. Elsewhere the
    // declaration and operation are checked before focus moves on.
    if (e == editItem(QStringLiteral("EditDIVlSiscomex"))) {
        AdicionarItem();
        return;
    }
    if (confereDeclaracaoOperacao())
        SelectNext();
}

bool TFormNFImportacao::confereDeclaracaoOperacao()
{
    if (editItem(QStringLiteral("EditDInum"))->Text().trimmed().isEmpty()) {
        kv::FocaSePossivel(editItem(QStringLiteral("EditDInum")));
        Mensagem(QStringLiteral("Preencha o campo: Número da declaração de importação"), 4);
        return false;
    }
    if (inteiro("nfopnfcod") <= 0) {
        Mensagem(QStringLiteral("Informe a operação da nota fiscal."), 4);
        return false;
    }
    return true;
}

void TFormNFImportacao::AdicionarItem()
{
    // Adding needs edit mode, a declaration number and an operation.
    if (!editando() || !confereDeclaracaoOperacao())
        return;
    kv::PainelItemImportacao p = painel();
    try {
        kv::ValidaItemImportacao(p, m_dm->Operacao, CodigoEmpresa);
        kv::GravaItemImportacao(*m_dm, p, DataHoraServidor());
    } catch (const kv::ERecusaItemImportacao &e) {
        if (kv::EditBase *alvo = editItem(e.Edit()))
            kv::FocaSePossivel(alvo);
        if (!e.Message().isEmpty())
            Mensagem(e.Message(), 4);
        return;
    } catch (const Exception &e) {
        if (!e.Message().isEmpty())
            Mensagem(e.Message(), 4);
        return;
    }
    // The declaration data is remembered after a successful add so the next item starts from it.
    UltimaDeclaracao = {p.DInum, p.DIdtReg, p.DICodExport, p.DIUF, p.DILocal, p.DIDtDesemb};
    LimparItem();
    MostrarTotais();
    kv::FocaSePossivel(Edit10);
}

void TFormNFImportacao::DBGrid2DblClick(TObject *)
{
    if (!editando() || !possuiItens())
        return;
    // An item read from a declaration file has no product yet.
    if (m_dm->QNFI.FieldByName(QStringLiteral("nfiprocod"))->AsInteger() < 1) {
        ItemDaDeclaracao();
        return;
    }
    // The item's product and packaging as if chosen, then the question of
    // an item already listed: alter, delete or cancel.
    {
        // `m_abrindoItem` is true inside this block, which makes `Edit10Exit` ignore the
        // programmatic code. The rollback restores it when the block ends, even on an exception.
        const QScopedValueRollback abrindo(m_abrindoItem, true);
        // Clearing the remembered code keeps the code set below from counting as unchanged.
        m_codigoLembrado.clear();
        Edit10->SetText(m_dm->QNFI.FieldByName(QStringLiteral("nfiprocod"))->AsString());
        EditUveCod->SetText(m_dm->QNFI.FieldByName(QStringLiteral("nfiuvecod"))->AsString());
        VerificarItemExistente();
    }
    kv::FocaSePossivel(Edit10);
}

void TFormNFImportacao::tbImportarClick(TObject *)
{
    // Only a new invoice without items can be filled from a file.
    if (!inserindo() || possuiItens())
        return;
    const QString status = m_dm->Operacao.status.trimmed();
    const char *recusa = nullptr;
    // Checks run in order: operation, then a status other than G, then supplier. The first one
    // that fails gives the message.
    if (inteiro("nfopnfcod") <= 0)
        recusa = "Informe a operação de nota fiscal antes de importar o arquivo XML.";
    else if (status == QLatin1String("G"))
        recusa = "Só é possivel importar arquivos XML se a operação for \"Contábil\" ou \"Gerencial Contábil\".";
    else if (inteiro("nfparcod") <= 0)
        recusa = "Informe o Fornecedor da nota fiscal antes de importar o arquivo XML.";
    if (recusa) {
        Mensagem(QString::fromUtf8(recusa), 4);
        return;
    }
    const QString caminho =
        EscolheArquivoAbrir(this, QStringLiteral("XML|*.XML"), QStringLiteral("Selecione o arquivo a importar"));
    if (caminho.isEmpty())
        return;
    const QString nome = QFileInfo(caminho).fileName();
    try {
        // The name is kept in the invoice, whose column holds 100.
        if (nome.size() > 100)
            throw Exception(QStringLiteral("O nome do arquivo não pode passar de 100 caracteres."));
        // A non-empty text means this file name is already in use and is the message shown.
        const QString usado = kv::ArquivoDeclaracaoUsado(nome, inteiro("nfcod"));
        if (!usado.isEmpty())
            throw Exception(usado);
        kv::di::TNotaFiscal nota(this);
        nota.ComissariaLayout2 = LeRegistro(QStringLiteral("ComissariaLayout2")).trimmed();
        nota.CarregarArquivo(caminho);
        // The file name is stored only after the file has loaded.
        m_dm->QNF.FieldByName(QStringLiteral("nfarquivoxml"))->SetAsString(nome);
        // Set before filling, so `EditValorExit` does not suggest taxes over the declared values.
        DaDeclaracao = true;
        try {
            kv::PreencheDaDeclaracao(*m_dm, nota, DataHoraServidor(),
                                     editItem(QStringLiteral("EditCSTPisCofins"))->Text());
        } catch (...) {
            MostrarTotais();
            throw;
        }
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    MostrarTotais();
    PageControl1->SetActivePage(tbsItens);
    kv::FocaSePossivel(DBGrid2);
    // Moves to the first item once the fill succeeds.
    m_dm->QNFI.First();
}

void TFormNFImportacao::ItemDaDeclaracao()
{
    if (!editando())
        return;
    if (inteiro("nfparcod") <= 0) {
        Mensagem(QStringLiteral("Selecione o Fornecedor"), 4);
        return;
    }
    if (!DialogoItem) {
        Mensagem(QStringLiteral("A inclusão de item importado não está disponível nesta versão."), 4);
        return;
    }
    kv::ItemDialogoImportacao item;
    // The dialog is preset with the exporter, UF, place and clearance date from the last
    // declaration.
    const Declaracao &d = UltimaDeclaracao;
    item.exportador = d.exportador;
    item.uf = d.uf;
    item.local = d.local;
    item.dataDesembaraco = d.dataDesembaraco;
    try {
        if (!DialogoItem(*this, item))
            return;
        // The confirmed data completes the current item row.
        kv::CompletaItemDaDeclaracao(*m_dm, item, DataHoraServidor());
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    // Only the four place fields are remembered, not the declaration number or registration date.
    UltimaDeclaracao.exportador = item.exportador;
    UltimaDeclaracao.uf = item.uf;
    UltimaDeclaracao.local = item.local;
    UltimaDeclaracao.dataDesembaraco = item.dataDesembaraco;
    MostrarTotais();
}

void TFormNFImportacao::ExcluirItem()
{
    TQuery &itens = m_dm->QNFI;
    if (!possuiItens())
        return;
    // The current item is deleted and the remaining ones renumbered in sequence.
    itens.Delete();
    kv::RenumeraItensImportacao(itens);
    LimparItem();
    MostrarTotais();
}

void TFormNFImportacao::LimparItem()
{
    for (const auto &[e, membro] : EditsItem)
        e->Clear();
    cbDIUF->SetItemIndex(-1);
    // Forgetting the remembered code makes the next exit from the code field do a full lookup.
    m_codigoLembrado.clear();
    m_desLembrada.clear();
    m_uveLembrada.clear();
}

void TFormNFImportacao::habilitaImportar()
{
    // A declaration file only fills a new invoice without items.
    tbImportar->SetEnabled(inserindo() && !possuiItens());
}

void TFormNFImportacao::MostrarTotais()
{
    habilitaImportar();
    // With no items, default-constructed totals are shown.
    kv::TotaisItensImportacao t;
    if (possuiItens())
        t = kv::TotalizaItensImportacao(m_dm->QNFI);
    lbTotalBCICMS->SetCaption(QStringLiteral("BC ICMS: ") + tformnfimportacao::dinheiro(t.BCICMS));
    lbTotalVLICMS->SetCaption(QStringLiteral("Valor ICMS: ") + tformnfimportacao::dinheiro(t.VLICMS));
    lbTotalFrete->SetCaption(QStringLiteral("Frete: ") + tformnfimportacao::dinheiro(t.Frete));
    lbTotalDesconto->SetCaption(QStringLiteral("Desconto: ") + tformnfimportacao::dinheiro(t.Desconto));
    lbTotalIsento->SetCaption(QStringLiteral("Isento: ") + tformnfimportacao::dinheiro(t.Isento));
    lbTotalVlProdutos->SetCaption(QStringLiteral("Valor Produtos: ") + tformnfimportacao::dinheiro(t.VlProdutos));
    lbTotalIPI->SetCaption(QStringLiteral("IPI: ") + tformnfimportacao::dinheiro(t.IPI));
    lbTotalDespNaoRateadas->SetCaption(QStringLiteral("Despesas Não Rateadas: ") + tformnfimportacao::dinheiro(t.DespNaoRateadas));
}

// --- instalments

void TFormNFImportacao::Edit1Exit(TObject *Sender)
{
    SaiCampo(Sender);
    TQuery &parcelas = m_dm->QCPRPg;
    // Normalised with `toInt`, so an empty number reads as "0".
    const QString numero = QString::number(Edit1->Text().trimmed().toInt());
    // Nothing happens outside edit, for the number held on entry, for 0, or for a number with no
    // instalment.
    if (!editando() || numero == m_parcelaEntrada || numero == QLatin1String("0") || !parcelas.Active()
        || !parcelas.Locate(QStringLiteral("cprpgcod"), numero.toInt()))
        return;
    const QString escolha = RegistroExistente();
    // Alter loads the instalment into the edits and keeps them. Delete removes it, renumbers the
    // rest and clears the edits. Cancel only clears.
    if (escolha == QLatin1String("mrAlterar")) {
        EditTCCod->SetText(parcelas.FieldByName(QStringLiteral("cprpgtccod"))->AsString());
        Edit2->SetText(parcelas.FieldByName(QStringLiteral("cprpgv"))->AsDecimal().format(u"#0.00"));
        MkVenc->SetText(parcelas.FieldByName(QStringLiteral("cprpgdvenc"))
                            ->AsDateTime()
                            .date()
                            .toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    if (escolha == QLatin1String("mrExcluir")) {
        parcelas.Delete();
        m_parcelas->Renumera();
        MostrarTotaisParcelas();
    }
    LimparParcela();
}

void TFormNFImportacao::LimparParcela()
{
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{Edit1, EditTCCod, EditTCDes, Edit2, MkVenc})
        e->Clear();
}

void TFormNFImportacao::IncluirParcela()
{
    if (!editando())
        return;
    TQuery &nf = m_dm->QNF;
    TQuery &parcelas = m_dm->QCPRPg;
    // Focuses the edit matching the field that validation names; an unknown field passes null.
    const auto foca = [this](kv::CampoParcelaEntrada c) {
        using C = kv::CampoParcelaEntrada;
        kv::FocaSePossivel(c == C::Parcela      ? static_cast<QWidget *>(Edit1)
                           : c == C::Cobranca   ? static_cast<QWidget *>(EditTCCod)
                           : c == C::Valor      ? static_cast<QWidget *>(Edit2)
                           : c == C::Vencimento ? static_cast<QWidget *>(MkVenc)
                                                : nullptr);
    };
    if (nf.FieldByName(QStringLiteral("nfdtemi"))->IsNull()) {
        Mensagem(QStringLiteral("Informe a data de emissão da nota."), 4);
        return;
    }
    kv::PainelParcelaEntrada &p = m_parcelas->Painel;
    // Copies the edits into the shared panel that `ValidaParcela` reads and may rewrite.
    p = {Edit1->Text(), EditTCCod->Text(), Edit2->Text(), MkVenc->Text()};
    const QDateTime agora = DataHoraServidor();
    try {
        const bool valida = m_parcelas->ValidaParcela(m_dm->Operacao, agora.date());
        // The value and due date that validation rewrote are shown even when it refuses.
        Edit2->SetText(p.Valor);
        MkVenc->SetText(p.Vencimento);
        if (!valida) {
            foca(m_parcelas->Foco);
            return;
        }
        const QDate vencimento = QDate::fromString(p.Vencimento, QStringLiteral("dd/MM/yyyy"));
        QString pergunta;
        // An error about the purchase order's deadline sends focus to the order field.
        try {
            pergunta = kv::PerguntaPrazoPedido(
                m_dm->Operacao, inteiro("nfpccod"), p.Parcela.trimmed().toInt(), parcelas.RecordCount(),
                nf.FieldByName(QStringLiteral("nfdtemi"))->AsDateTime().date(), vencimento, agora);
        } catch (const Exception &e) {
            Mensagem(e.Message(), 4);
            kv::FocaSePossivel(DBEditPed);
            return;
        }
        if (!pergunta.isEmpty() && Mensagem(pergunta, 16) != mrYes) {
            kv::FocaSePossivel(MkVenc);
            return;
        }
        // An existing number is overwritten in place; a new number is appended.
        if (parcelas.Locate(QStringLiteral("cprpgcod"), p.Parcela.trimmed().toInt()))
            parcelas.Edit();
        else
            parcelas.Append();
        parcelas.FieldByName(QStringLiteral("cprpgtccod"))->SetAsInteger(p.Cobranca.trimmed().toInt());
        parcelas.FieldByName(QStringLiteral("cprpgv"))->SetAsDecimal(TextoParaValor(p.Valor));
        parcelas.FieldByName(QStringLiteral("cprpgdvenc"))->SetAsDate(vencimento);
        parcelas.Post();
    } catch (const EAbort &) {
        // A failure cancels the half-written row, so the dataset is back in browse mode.
        if (parcelas.State() != dsBrowse)
            parcelas.Cancel();
        return;
    } catch (const Exception &e) {
        if (parcelas.State() != dsBrowse)
            parcelas.Cancel();
        Mensagem(e.Message(), 4);
        return;
    }
    // In due-date order, numbered 1, 2, 3 ...
    m_parcelas->Renumera();
    LimparParcela();
    MostrarTotaisParcelas();
    kv::FocaSePossivel(Edit1);
}

void TFormNFImportacao::MostrarTotaisParcelas()
{
    kv::Decimal total;
    TQuery &parcelas = m_dm->QCPRPg;
    if (parcelas.Active() && !parcelas.IsEmpty())
        kv::PercorreLinhas(parcelas, [&] { total += parcelas.FieldByName(QStringLiteral("cprpgv"))->AsDecimal(); });
    // The difference is the invoice total minus the instalments; for example, 1000.00 and 600.00
    // give 400.00. With `QNF` closed the invoice side is zero.
    const kv::Decimal nota =
        m_dm->QNF.Active() ? m_dm->QNF.FieldByName(QStringLiteral("nfvl"))->AsDecimal() : kv::Decimal();
    LabelTotalParcelas->SetCaption(QStringLiteral("Total: ") + tformnfimportacao::dinheiro(total));
    LabelDiferenca->SetCaption(QStringLiteral("Diferença: ") + tformnfimportacao::dinheiro(nota - total));
    kv::Decimal despesas;
    TQuery &nfod = m_dm->QNFOD;
    if (nfod.Active() && !nfod.IsEmpty())
        kv::PercorreLinhas(nfod, [&] { despesas += nfod.FieldByName(QStringLiteral("nfodvc"))->AsDecimal(); });
    LabelTotalDespesas->SetCaption(QStringLiteral("Total Despesas: ") + tformnfimportacao::dinheiro(despesas));
}

// --- expense invoices

void TFormNFImportacao::despesas(const std::function<void()> &passo)
{
    // Each step runs on the expense panel through `PassoPainelDespesa`, and the totals are redrawn
    // afterwards.
    kv::PassoPainelDespesa(*m_despesas, m_painelDespesa, passo);
    MostrarTotaisParcelas();
}

void TFormNFImportacao::Edit6Exit(TObject *Sender)
{
    SaiCampo(Sender);
    if (editando())
        despesas([this] { m_despesas->SaiCampo(); });
}

void TFormNFImportacao::MKVencDespKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(13)) {
        SoNumero(Key);
        return;
    }
    Key = QChar();
    if (!editando())
        return;
    // An expense cannot be entered without an operation.
    if (m_dm->Operacao.codigo <= 0) {
        Mensagem(QStringLiteral("Informe a operação da nota fiscal de compra."), 4);
        return;
    }
    despesas([this] {
        // After a successful entry, focus goes back to the operation field for the next expense.
        if (m_despesas->LancaDespesa())
            m_despesas->Foco = kv::CampoDespesaEntrada::Operacao;
    });
}

void TFormNFImportacao::DBGrid1DblClick(TObject *)
{
    TQuery &nfod = m_dm->QNFOD;
    if (!editando() || !nfod.Active() || nfod.IsEmpty())
        return;
    // The selected expense's keys are loaded into the panel, then the same exit step as typing
    // runs.
    kv::ChavesDaDespesa(nfod, m_painelDespesa);
    despesas([this] { m_despesas->SaiCampo(); });
}

void TFormNFImportacao::LimparDespesa()
{
    for (const auto &[e, campo] : m_painelDespesa)
        e->Clear();
}
