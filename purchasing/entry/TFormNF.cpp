/*
 * Runs the goods-receipt entry screen, with the header in QueryNF, items in QueryNFI, expenses in
 * QueryNFOD, electronic-invoice data in QueryNFE and payables in QueryCPR/QueryCPRPG. The helper
 * objects m_itens, m_despesas, m_parcelas and m_importacao hold totals and rules, while the kv
 * routines check, save, delete and import. QueryNFAfterScroll is the hub: each record change,
 * search, cancel or show reloads every dependent query and then the totals. Saving happens only
 * while a new entry is being inserted. habilitaControles runs on every DsNF state change, and
 * applies the operation's screen rules last, so those rules win over the generic enabling.
 */
#include "purchasing/entry/TFormNF.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/PainelEdits.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TPainelGRID.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "purchasing/entry/CabecalhoEntrada.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/CustoItemEntrada.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/entry/ImportacaoXMLEntrada.h"
#include "purchasing/entry/ItensEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/RegrasOperacaoEntrada.h"
#include "purchasing/entry/TFormAtuEntr.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "shell/ModeloConfig.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QButtonGroup>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextCursor>
#include <QVariantList>

// Points at the open instance; the destructor clears it only while it still points at that same
// object.
TFormNF *FormNF = nullptr;

namespace tformnf {

QString dinheiro(const kv::Decimal &v)
{
    // Formats with grouped thousands and two fixed decimals, so zero shows as 0.00 and 1234.5
    // shows with its grouping and a trailing 0.
    return v.format(u"#,##0.00");
}

bool editando(const TDataSet &ds)
{
    // Both edit and insert count as editing; browse and every other state do not.
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

} // namespace tformnf

TFormNF::~TFormNF()
{
    if (FormNF == this)
        FormNF = nullptr;
}

QString TFormNF::TituloRotina()
{
    return QStringLiteral("ENTRADA DE MERCADORIA [v26.06.03.01]");
}

const DadosOperacao &TFormNF::Operacao() const
{
    // The operation lives in m_itens, so item rules and this screen read one copy;
    // AplicaRegrasOperacao replaces it, and tbNovoClick and a cancel reset it to an empty
    // DadosOperacao.
    return m_itens->Operacao;
}

// --- lookups

TCriadorLookup *TFormNF::lookupDe(QWidget *codigo) const
{
    // Linear search over the widget/lookup pairs; the first match wins, and a widget with no
    // lookup gives nullptr, which callers take to mean "not a code field".
    for (const auto &[campo, lookup] : m_lookups)
        if (campo == codigo)
            return lookup;
    return nullptr;
}

// --- creation, show and close

void TFormNF::carregaConfiguracao()
{
    // Privileges are read before anything else so the button enabling that follows can use
    // PodeIncluir, PodeAlterar and PodeExcluir.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    m_itens->CarregaConfiguracao(CodigoEmpresa);
    AproveitaCreditoPisCofins = m_itens->AproveitaCreditoPisCofins;
    const QString caption = LeRegistro(QStringLiteral("nf_bbpro_Caption"));
    // An empty registry caption falls back to "Pro.", and m_itens->ModoBusca takes the button's
    // final caption, so the item search follows the label shown.
    bbPro->SetCaption(caption.isEmpty() ? QStringLiteral("Pro.") : caption);
    m_itens->ModoBusca = bbPro->Caption();
    SetHint(QStringLiteral("Despesas que não são divididas, item a item, automaticamente pelo sistema,\rou seja, "
                           "despesas rateadas manualmente, distribuídas entre os itens necessários"));
    PageControl1->SetActivePageIndex(0);
    ligaLookups();
    // Enter and exit handlers are added only where none is set, so an edit with its own handler
    // keeps it and is not given the generic one.
    for (kv::EditBase *e : findChildren<kv::EditBase *>()) {
        if (!e->OnEnter)
            e->OnEnter = [](TObject *s) { EntraCampo(s); };
        if (!e->OnExit)
            e->OnExit = [](TObject *s) { SaiCampo(s); };
    }
}

void TFormNF::FormShow(TObject *)
{
    // QueryNFE and the installments are opened on key 0 first; the scroll handler then reloads
    // them for the current record, except QueryNFE while inserting.
    IniciaForm(this, &DsNF);
    QueryNFE.Close();
    QueryNFE.Params[0].SetAsInteger(0);
    QueryNFE.Open();
    abreParcelas(0);
    ligaParcelas();
    QueryNFAfterScroll(&QueryNF);
    habilitaControles();
}

void TFormNF::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The loaded XML and import state are dropped on close, so reopening the screen cannot store a
    // file left over from an earlier entry.
    XMLCarregado.clear();
    m_importacao->Descarta();
    FechaForm(this, &QueryNF);
    for (TQuery *q : {&QueryNFE, &QueryCPR, &QueryCPRPG, &QueryNFI})
        q->Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormNF::tbGravarClick(TObject *)
{
    // Only a new entry is saved; in any other state the button does nothing.
    if (!Inserindo())
        return;
    const DadosOperacao &op = Operacao();
    const QString tipo = op.tipoOperacao.trimmed();
    // The purchase order is checked here; it is closed inside the save.
    if (op.cped && !m_itens->ValidaEntradaPedido(&QueryCPRPG)) {
        Mensagem(QStringLiteral("Corrija as pendências da nota fiscal."), 4);
        // Stops before the wait window opens and before the screen is snapshotted, so nothing
        // needs undoing.
        Abort();
    }
    ProgressBar1->setVisible(true);
    // "Processando Dados" while the save runs; closed before its messages.
    Aguarde(2);
    // Closes the wait window exactly once: either explicitly before a message, or from the
    // destructor on any exit, including a rethrown EAbort; the aberta flag prevents a second
    // FechaAguarde.
    struct FechaJanela {
        bool aberta = true;
        void fecha()
        {
            if (aberta)
                FechaAguarde();
            aberta = false;
        }
        ~FechaJanela() { fecha(); }
    } aguarde;
    // What the user left on the screen, given back if the save fails.
    kv::TelaDigitada digitada(this, {&QueryNF, &QueryNFI, &QueryNFOD, &QueryNFE, &QueryCPRPG});
    // After a restore, totals and labels are recomputed from the restored rows and the controls
    // are re-enabled for the edit state.
    digitada.AoRestaurar([this] {
        m_itens->TotalizaItens();
        mostraTotaisItens();
        m_despesas->TotalizaDespesas();
        mostraTotalDespesas();
        mostraTotaisParcelas();
        habilitaControles();
    });
    try {
        // A code still being typed is looked up before the header check and Post, so the save does
        // not use a code that was never confirmed.
        confereCodigoFocado();
        if (tipo == QLatin1String("AJ"))
            kv::PreparaAjusteEntrada(QueryNF, QueryNFI, DataHoraServidor());
        // The server time is read once here and handed to the save as its moment.
        const QDateTime momento = DataHoraServidor();
        confereCabecalho();
        // If confereCabecalho throws, this Post is never reached and the header stays in insert
        // for correction.
        QueryNF.Post();
        kv::GravacaoEntrada g;
        g.Nota = &QueryNF;
        g.Itens = &QueryNFI;
        g.Despesas = &QueryNFOD;
        g.NFE = &QueryNFE;
        g.Parcelas = &QueryCPRPG;
        g.FonteNota = &DsNF;
        g.FonteItens = &DsNFI;
        g.Operacao = op;
        g.Rotina = TituloRotina();
        g.Momento = momento;
        g.Conta = EditConta->Text().trimmed().toInt();
        g.CentroCusto = EditCentroCusto->Text().trimmed().toInt();
        g.Autorizacao = m_parcelas->Autorizacao;
        g.Observacao = MemoObs->Text();
        g.ObservacaoCarregada = ObservacaoCarregada;
        // When the separate entry-updating routine is configured, the save is told not to update
        // the entry itself.
        g.AtualizaEntrada = !ModeloConfig::UsaAtualizacaoEntrada();
        // The progress bar spans at least 10 steps: 3 items give 0..10, and 25 items give 0..25.
        // Progresso adds one step per call.
        ProgressBar1->setRange(0, std::max(10, QueryNFI.RecordCount()));
        ProgressBar1->setValue(0);
        g.Progresso = [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); };
        kv::GravaEntrada(g);
        digitada.Gravada();
        // Saved: from here on the entry stays saved, and what fails is
        // named as left to do.
        ObservacaoCarregada = g.ObservacaoCarregada;
        // The warning starts with whatever the save reported as left to do; an XML failure is
        // appended to it rather than thrown.
        QString aviso = g.Aviso;
        try {
            guardaXML();
        } catch (const kv::BaseException &e) {
            kv::AcrescentaAvisoEntrada(aviso, QStringLiteral("falta guardar o XML do fornecedor na pasta de XML de "
                                                             "entradas (")
                                                  + e.message() + QStringLiteral(")."));
        }
        // The progress bar and wait window go away before any message, so the message is not
        // hidden behind them.
        ProgressBar1->setVisible(false);
        aguarde.fecha();
        habilitaControles();
        // An empty warning means complete success; otherwise the collected warning is shown in its
        // place.
        if (aviso.isEmpty())
            // Named by what the save stored: the entry's code, and the number
            // and series an own issue drew inside it.
            Mensagem(QStringLiteral("Nota fiscal gravada com sucesso!\nEntrada %1: nota %2, série %3.")
                         .arg(QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger())
                         .arg(QueryNF.FieldByName(QStringLiteral("nfnum"))->AsInteger())
                         .arg(QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString().trimmed()),
                     8);
        else
            Mensagem(aviso, 4);
    } catch (const EAbort &) {
        // The wait window closes through the guard's destructor while this rethrow unwinds, and
        // the caller also stops.
        ProgressBar1->setVisible(false);
        digitada.Restaura();
        throw;
    } catch (const Exception &e) {
        ProgressBar1->setVisible(false);
        aguarde.fecha();
        // The entry stays keyed as the user left it, header and lines, for
        // correction and another "Gravar".
        digitada.Restaura();
        Mensagem(e.Message(), 4);
        // Whoever saved (a button, closing the screen) stops here.
        Abort();
    }
}

void TFormNF::confereCodigoFocado()
{
    // A code typed into a field and not yet left has not been looked up.
    auto *focado = dynamic_cast<QWidget *>(ActiveControl());
    TCriadorLookup *lookup = focado ? lookupDe(focado) : nullptr;
    if (!lookup)
        return;
    ConfereCodigo(focado, [lookup](QObject *, quint8, QString &sql) { sql = lookup->SQLPorCodigo(); });
}

void TFormNF::confereCabecalho()
{
    kv::CabecalhoParaGravar c;
    c.Nota = &QueryNF;
    c.Itens = &QueryNFI;
    c.Despesas = &QueryNFOD;
    c.NFE = &QueryNFE;
    c.Parcelas = &QueryCPRPG;
    c.FonteNota = &DsNF;
    c.FonteItens = &DsNFI;
    c.Operacao = Operacao();
    c.Empresa = CodigoEmpresa;
    c.CentroCusto = EditCentroCusto->Text();
    c.Conta = EditConta->Text();
    c.Modelo = ComboModelo->Text().left(2);
    c.Devolucao = GroupDevolucao->Visible();
    c.TotalParcelas = m_parcelas->Total();
    c.Agora = DataHoraServidor();
    c.Aviso = [](const QString &texto) { Mensagem(texto, 8); };
    c.Confirma = [](const QString &pergunta) { return Mensagem(pergunta, 16) == mrYes; };
    try {
        kv::ConfereCabecalhoEntrada(c);
    } catch (const kv::ERecusaCabecalhoEntrada &e) {
        using C = kv::CampoCabecalhoEntrada;
        switch (e.Campo()) {
        case C::CentroCusto:
        case C::Conta:
            PageControl1->SetActivePageIndex(0);
            break;
        case C::Itens:
            PageControl1->SetActivePage(TabItens);
            break;
        default:
            break;
        }
        // Indexed by the numeric value of the refused field, so this order must follow the enum's;
        // slots 0 and 5 are null and get no focus.
        QWidget *const foco[] = {nullptr,         DBEditOperacao, EditCNPJ,         EditCentroCusto, EditConta,
                                 nullptr,         DBEditDevolNum, DBEditDevolSerie, DBEditMotivo};
        kv::FocaSePossivel(foco[static_cast<int>(e.Campo())]);
        // Rethrown so tbGravarClick treats the refusal as a failed save and restores the keyed
        // screen.
        throw;
    }
}

void TFormNF::guardaXML()
{
    // With no XML loaded there is nothing to store.
    if (XMLCarregado.isEmpty())
        return;
    // Copy and clear happen before storing, so a storing failure still leaves the XML dropped, and
    // a later save will not try to store it again.
    const QString xml = XMLCarregado;
    XMLCarregado.clear();
    m_importacao->Descarta();
    kv::GuardaXMLEntrada(xml);
}

void TFormNF::tbExcluirClick(TObject *)
{
    const int nfcod = inteiro("nfcod");
    // No stored entry (code 0 or less) or an entry still being inserted: nothing to delete.
    if (nfcod <= 0 || Inserindo())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), 1) != mrYes)
        return;
    try {
        kv::ExclusaoEntrada e;
        e.nfcod = nfcod;
        e.empresa = CodigoEmpresa;
        e.numero = inteiro("nfnum");
        e.parceiro = inteiro("nfparcod");
        e.Rotina = TituloRotina();
        CarregaOperacao(inteiro("nfopnfcod"), e.Operacao);
        e.StatusConferido = kv::StatusEntrada(nfcod);
        // The check can ask questions; a yes counts only when Mensagem returns mrYes. A refusal or
        // a no ends up in the catches below.
        kv::ConfereExclusaoTelaEntrada(e, e.StatusConferido, textoCampo("nftipoemissao"),
                                       inteiro("nfconhecfretecod"), CodigoUsuario,
                                       [](const QString &pergunta) { return Mensagem(pergunta, 1) == mrYes; });
        kv::ExcluiEntrada(e);
        Mensagem(QStringLiteral("Nota Excluída."), 8);
        // The header query is closed and reopened with the parameter it already had, so the screen
        // reflects the deletion.
        QueryNF.Close();
        QueryNF.Open();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

// --- finding, printing and the hand-off to the entry updating

void TFormNF::tbBuscarClick(TObject *)
{
    // No search while inserting, so an unsaved entry is never replaced.
    if (Inserindo())
        return;
    try {
        QStringList linha;
        // Filtered by the current company; false means the user left the search without choosing.
        if (!kv::EscolheLinhaBuscaParametros(kv::SQLBuscaEntrada(), {CodigoEmpresa}, linha))
            return;
        // The first column of the chosen row is the entry code.
        MostraEntrada(StrToInt(linha.value(0)));
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNF::MostraEntrada(int nfcod)
{
    QueryNF.Close();
    // The scroll handler is called directly afterwards, so every dependent query follows the newly
    // opened record.
    QueryNF.Params[0].SetAsInteger(nfcod);
    QueryNF.Open();
    QueryNFAfterScroll(&QueryNF);
    // The account and cost-centre edits are plain text, not bound to QueryNF; they are filled from
    // the entry's payables.
    const kv::ContasPagaveisEntrada contas = kv::ContasDosPagaveis(nfcod);
    EditConta->SetText(contas.conta);
    EditContaDes->SetText(contas.contaDes);
    EditCentroCusto->SetText(contas.centroCusto);
    EditCentroCustoDes->SetText(contas.centroCustoDes);
    habilitaControles();
    kv::FocaSePossivel(DBEditOperacao);
}

void TFormNF::tbImprimirClick(TObject *)
{
    if (Inserindo())
        return;
    // The print button is disabled while printing; this guard re-enables the controls on every
    // exit path, including a cancelled printer choice.
    struct Reabilita {
        TFormNF *f;
        ~Reabilita() { f->habilitaControles(); }
    } reabilita{this};
    try {
        const QString tipo = EscolheTipoImpressora();
        // An empty type means the user cancelled the printer choice.
        if (tipo.isEmpty())
            return;
        TipoImpressao = tipo;
        tbImprimir->SetEnabled(false);
        // "MATRICIAL" prints plain text; every other type runs the report.
        if (TipoImpressao == QLatin1String("MATRICIAL"))
            imprimeTexto();
        else
            imprimeRelatorio();
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNF::imprimeTexto()
{
    kv::ImprimeEntradaTexto(CodigoEmpresa, Parceiro(), textoCampo("nfserie"), inteiro("nfnum"));
}

void TFormNF::imprimeRelatorio()
{
    const int nfcod = inteiro("nfcod");
    // An entry not yet stored or with status "EX" has nothing to print.
    if (nfcod <= 0 || kv::StatusEntrada(nfcod) == QLatin1String("EX")) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return;
    }
    const kv::ParametrosRelatorioEntrada p = kv::ParametrosImpressaoEntrada(
        CodigoEmpresa, Parceiro(), textoCampo("nftipofrete"), inteiro("nfopnfcod"), inteiro("nfcadusuparcod"));
    // The datasets are handed over by name, so these names must match the ones the report file
    // expects.
    ExecutaRave(QStringLiteral("NotaFiscal.RAV"), p.nomes, p.valores,
                {{QStringLiteral("QueryNF"), &QueryNF},
                 {QStringLiteral("QueryNFI"), &QueryNFI},
                 {QStringLiteral("QueryNFOD"), &QueryNFOD},
                 {QStringLiteral("QueryParcelasNF"), &QueryParcelasNF}});
}

void TFormNF::tbAtualizarNFClick(TObject *)
{
    // A new entry counts as code 0, which gets the "select" message.
    const int nfcod = Inserindo() ? 0 : inteiro("nfcod");
    if (nfcod <= 0) {
        Mensagem(QStringLiteral("Selecione uma NFe."), 4);
        return;
    }
    try {
        // Status "NA" offers the updating screen, "SA" says the entry is already updated, and any
        // other status does nothing.
        if (kv::StatusEntrada(nfcod) == QLatin1String("NA")) {
            if (Mensagem(QStringLiteral("Deseja abrir a rotina de atualização de NFe?"), 16) != mrYes)
                return;
            // The partner is read before the other screen opens, then used to fill its filter.
            const int parceiro = Parceiro();
            kv::MostraTela(QStringLiteral("TFormAtuEntr"));
            // If showing the screen left no instance, there is nothing to fill.
            if (!FormAtuEntr)
                return;
            // Any date, this partner, then the selection runs as if its button had been clicked.
            FormAtuEntr->CheckQualquerData->SetChecked(true);
            FormAtuEntr->EditParceiro->SetText(QString::number(parceiro));
            FormAtuEntr->bbSelecionarClick(FormAtuEntr->bbSelecionar);
        } else if (kv::StatusEntrada(nfcod) == QLatin1String("SA")) {
            Mensagem(QStringLiteral("NFe já atualizada anteriormente."), 4);
        }
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNF::tbFreteEntradaClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFrmCFrete"), 0);
}

// --- keys

void TFormNF::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // F1 opens help; every other key goes to the generic form key handling with the data source
    // and the page control.
    if (Key == VK_F1) {
        Application().HelpContext(ContextoAjuda);
        return;
    }
    TeclaForm(&DsNF, Key, PageControl1, this);
}

void TFormNF::FormKeyPress(TObject *Sender, QChar &Key)
{
    // These fields take their own keys: the due dates, and the field whose
    // Enter adds the line (the quantity of an adjustment, otherwise the
    // non-apportioned expenses).
    QWidget *ativo = QApplication::focusWidget();
    // The third field is chosen on each key press, so switching between an adjustment and any
    // other operation moves which field keeps its own Enter.
    if (ativo == EditParcVenc || ativo == EditDespVenc || ativo == (m_itens->Ajuste() ? EditQtde : EditDespNRat))
        return;
    TeclaPressionada(Sender, Key);
}

// --- state

bool TFormNF::Inserindo() const
{
    // Editing an already stored record is not inserting; only dsInsert counts.
    return QueryNF.State() == dsInsert;
}

bool TFormNF::PossuiItens() const
{
    // A closed item query counts as having no items.
    return QueryNFI.Active() && !QueryNFI.IsEmpty();
}

int TFormNF::inteiro(const char *campo) const
{
    // Returns 0 when the header is closed, or empty and not inserting; while inserting it reads
    // the new record, whose nfcod QueryNFNewRecord set to 0.
    if (!QueryNF.Active() || (QueryNF.IsEmpty() && !Inserindo()))
        return 0;
    return QueryNF.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

QString TFormNF::textoCampo(const char *campo) const
{
    // Same guard as inteiro; the text is trimmed, so blank values read as empty.
    if (!QueryNF.Active() || (QueryNF.IsEmpty() && !Inserindo()))
        return QString();
    return QueryNF.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

QDateTime TFormNF::dataHora(const char *campo) const
{
    // A null field or a missing record gives an invalid QDateTime.
    if (!QueryNF.Active() || (QueryNF.IsEmpty() && !Inserindo()))
        return QDateTime();
    const TField *f = QueryNF.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? QDateTime() : f->AsDateTime();
}

void TFormNF::defineCampo(const char *campo, const QVariant &valor)
{
    // No active-query guard here, so callers must have QueryNF open. An invalid QVariant clears
    // the field to null.
    TField *f = QueryNF.FieldByName(QString::fromLatin1(campo));
    if (valor.isValid())
        f->SetValue(valor);
    else
        f->Clear();
}

int TFormNF::Parceiro() const
{
    return inteiro("nfparcod");
}

void TFormNF::DsNFStateChange(TDataSource *)
{
    // Every state change of the header reruns the enabling.
    habilitaControles();
}

void TFormNF::habilitaControles()
{
    const bool edita = tformnf::editando(QueryNF);
    // Generic enabling runs first; the lines below override it or narrow it with "&& isEnabled()",
    // so they must stay after it.
    HabilitaBotoes(&DsNF, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // No entry is edited once stored: "Alterar" only follows the layout.
    tbAlterar->SetEnabled(false);
    const bool registro = !edita && QueryNF.Active() && !QueryNF.IsEmpty();
    // Always enabled; the click handler itself checks for a selected entry.
    tbAtualizarNF->SetEnabled(true);
    tbImprimir->SetEnabled(registro && tbImprimir->isEnabled());
    tbBuscar->SetEnabled(!Inserindo() && tbBuscar->isEnabled());
    tbFreteEntrada->SetEnabled(!edita);
    ComboModelo->SetEnabled(edita);
    bbCapturarXML->SetEnabled(edita);
    // Read-only item edits are skipped, except EditVlDespForn: that one is enabled or disabled,
    // but its colour is set further down.
    for (kv::EditBase *e : GroupItem->findChildren<kv::EditBase *>()) {
        if (e->ReadOnly() && e != EditVlDespForn)
            continue;
        e->SetEnabled(edita);
        if (e != EditVlDespForn)
            e->SetColor(edita ? clWhite : clBtnFace);
    }
    for (TLabel *l : GroupItem->findChildren<TLabel *>())
        l->SetEnabled(edita);
    // Every bit button on the form except bbValidar follows the edit state.
    for (TBitBtn *b : findChildren<TBitBtn *>())
        if (b != bbValidar)
            b->SetEnabled(edita);
    bbPro->SetEnabled(edita);
    for (TLabel *l : TabPagamento->findChildren<TLabel *>())
        l->SetEnabled(edita);
    for (TEdit *e : {EditParcela, EditParcValor, EditCentroCusto, EditConta}) {
        e->SetEnabled(edita);
        e->SetColor(edita ? clWindow : clBtnFace);
    }
    EditParcVenc->SetEnabled(edita);
    EditParcVenc->SetColor(edita ? clWindow : clBtnFace);
    for (TEdit *e : {EditProDes, EditUVEDes, EditUVEUn, EditVlDespForn})
        e->SetColor(edita ? clInfoBk : clBtnFace);
    // Read-only expense edits are only recoloured; the others are enabled and coloured with the
    // edit state.
    for (kv::EditBase *e : GroupDespesa->findChildren<kv::EditBase *>()) {
        if (e->ReadOnly()) {
            e->SetColor(edita ? clInfoBk : clBtnFace);
            continue;
        }
        e->SetEnabled(edita);
        e->SetColor(edita ? clWindow : clBtnFace);
    }
    EditCNPJ->SetReadOnly(!edita);
    MemoObs->SetReadOnly(!edita);
    // Only the operation rules open the purchase order.
    DBEditPedido->SetReadOnly(true);
    DBEditPedido->SetColor(clBtnFace);
    LabelPedido->SetEnabled(false);
    bbPedido->SetEnabled(false);
    // The operation rules run only while editing with an operation chosen; otherwise the order
    // field stays closed and payment follows the edit state.
    if (edita && Operacao().codigo > 0)
        aplicaRegrasTela();
}

void TFormNF::aplicaRegrasTela()
{
    // Rules come from the operation and from whether the entry is new.
    const kv::RegrasTelaEntrada r = kv::RegrasOperacaoEntrada(Operacao(), Inserindo());
    DBRGTipoFrete->SetEnabled(r.tipoFreteHabilitado);
    DBEditPedido->SetReadOnly(!r.pedidoHabilitado);
    DBEditPedido->SetColor(r.pedidoHabilitado ? clWindow : clBtnFace);
    LabelPedido->SetEnabled(r.pedidoHabilitado);
    bbPedido->SetEnabled(r.pedidoHabilitado);
    // Recomputed here because AplicaRegrasOperacao also calls this outside habilitaControles.
    const bool edita = tformnf::editando(QueryNF);
    for (TLabel *l : TabPagamento->findChildren<TLabel *>())
        l->SetEnabled(r.pagamentoHabilitado);
    // The condition button needs both editing and the payment rule; the payment edits below follow
    // the rule alone.
    bbTC->SetEnabled(edita && r.pagamentoHabilitado);
    for (kv::EditBase *e : {static_cast<kv::EditBase *>(EditParcela), static_cast<kv::EditBase *>(EditTC),
                            static_cast<kv::EditBase *>(EditParcValor), static_cast<kv::EditBase *>(EditParcVenc)}) {
        e->SetEnabled(r.pagamentoHabilitado);
        e->SetColor(r.pagamentoHabilitado ? clWindow : clBtnFace);
    }
    EditTCDes->SetColor(r.pagamentoHabilitado ? clInfoBk : clBtnFace);
    LabelParceiro->SetCaption(r.rotuloParceiro);
    GroupDevolucao->SetVisible(r.grupoDevolucao);
    LabelQtdePend->SetVisible(r.quantidadePendente);
    EditQtdePend->SetVisible(r.quantidadePendente);
    // The quantity edit narrows to 70 to make room for the pending-quantity field, and takes 144
    // when that field is hidden.
    EditQtde->SetWidth(r.quantidadePendente ? 70 : 144);
    // The column is found by its field name, so the grid's column order does not matter.
    for (int i = 0; i < DBGridItens->ColumnCount(); ++i)
        if (DBGridItens->Columns(i)->FieldName() == QLatin1String("nfiqtdedevolpend"))
            DBGridItens->Columns(i)->SetVisible(r.quantidadePendente);
    DBEditNumero->SetEnabled(r.numeroSerieHabilitados);
    DBEditSerie->SetEnabled(r.numeroSerieHabilitados);
    LabelNumero->SetEnabled(r.numeroSerieHabilitados);
    LabelSerie->SetEnabled(r.numeroSerieHabilitados);
    for (TDBEdit *e : {DBEditNumero, DBEditSerie})
        e->SetColor(r.numeroSerieHabilitados ? clWindow : clBtnFace);
}

void TFormNF::AplicaRegrasOperacao()
{
    const int codigo = inteiro("nfopnfcod");
    // Loaded for code 0 as well, which gives whatever the loader returns for no operation.
    m_itens->Operacao = kv::CarregaOperacaoEntrada(codigo);
    // Only a new entry with an operation takes the operation's default cost centre and account.
    // Stored entries keep the ones MostraEntrada filled in from their payables.
    if (codigo > 0 && Inserindo()) {
        for (TEdit *e : {EditCentroCusto, EditCentroCustoDes, EditConta, EditContaDes})
            e->Clear();
        const kv::ContasOperacaoEntrada contas = kv::ContasDaOperacao(codigo);
        if (contas.centroCusto) {
            EditCentroCusto->SetText(QString::number(contas.centroCusto->first));
            EditCentroCustoDes->SetText(contas.centroCusto->second);
        }
        if (contas.conta) {
            EditConta->SetText(QString::number(contas.conta->first));
            EditContaDes->SetText(contas.conta->second);
        }
    }
    // Operations with emission type 0 select the first model.
    if (m_itens->Operacao.codigo > 0 && m_itens->Operacao.tipoEmissao == 0)
        ComboModelo->SetItemIndex(0);
    // The stock flag follows the operation on each load.
    NaoMovimentaEstoque = !kv::OperacaoPostaEstoque(m_itens->Operacao);
    aplicaRegrasTela();
}

// --- new entry and display

void TFormNF::tbNovoClick(TObject *)
{
    // Expenses are closed every time; the other queries are closed only if the header was open,
    // then the header and QueryNFE are reopened on key 0 and put into insert.
    QueryNFOD.Close();
    if (QueryNF.Active())
        for (TQuery *q : {&QueryDoc, &QueryCDE, &QueryCPRPG, &QueryDocs, &QueryNF, &QueryNFI, &QueryNFE})
            q->Close();
    QueryNF.Params[0].SetAsInteger(0);
    QueryNF.Open();
    QueryNFE.Params[0].SetAsInteger(0);
    QueryNFE.Open();
    QueryNF.Insert();
    QueryNFE.Insert();
    const QDateTime agora = DataHoraServidor();
    // The new QueryNFE row starts with zeroed links, an empty series and key, and the server time.
    for (const char *c : {"nfenfempparcod", "nfenfcod", "nfenfnum", "nfenfparcod", "nfecadusuparcod"})
        QueryNFE.FieldByName(QString::fromLatin1(c))->SetAsInteger(0);
    QueryNFE.FieldByName(QStringLiteral("nfenfserie"))->SetAsString(QString());
    QueryNFE.FieldByName(QStringLiteral("nfechave"))->SetAsString(QString());
    QueryNFE.FieldByName(QStringLiteral("nfecadhorario"))->SetAsDateTime(agora);
    for (TQuery *q : {&QueryDoc, &QueryCDE, &QueryDocs})
        q->Open();
    // Clearing ValorEntrada means the date exit handlers, which skip when the text equals it, will
    // check the first value typed.
    ValorEntrada.clear();
    m_itens->Operacao = DadosOperacao();
    PageControl1->SetActivePageIndex(0);
    XMLCarregado.clear();
    m_importacao->Descarta();
    // Per-entry state from the previous entry (accepted past due date, expense panel, conditions,
    // loaded XML) is reset.
    m_parcelas->VencimentoPassadoAceito = false;
    m_despesas->Painel.Limpa();
    LimpaPainelDespesa();
    LimpaCondicoes();
    habilitaControles();
    kv::FocaSePossivel(DBEditOperacao);
}

void TFormNF::QueryNFNewRecord(TDataSet *DataSet)
{
    // Defaults for a new header. nfcod 0 marks it as unsaved, which the handlers test with "<= 0";
    // emission and exit dates take the server time.
    const QDateTime agora = DataHoraServidor();
    const auto define = [DataSet](const char *c, const QVariant &v) {
        DataSet->FieldByName(QString::fromLatin1(c))->SetValue(v);
    };
    define("nfempparcod", CodigoEmpresa);
    define("nfcod", 0);
    define("nfcadhorario", agora);
    define("nfcadusuparcod", CodigoUsuario);
    define("nfdtemi", agora);
    define("nfdtsai", agora);
    define("nftipoemissao", QStringLiteral("T"));
    DataSet->FieldByName(QStringLiteral("nfpccod"))->Clear();
}

void TFormNF::abreParcelas(int titulo)
{
    // Payables are found by number, series, partner and company; their installments are found by
    // the title code given, and callers pass 0 when there is no title.
    QueryCPR.Close();
    QueryCPR.Params[0].SetAsInteger(inteiro("nfnum"));
    QueryCPR.Params[1].SetAsString(textoCampo("nfserie"));
    QueryCPR.Params[2].SetAsInteger(Parceiro());
    QueryCPR.Params[3].SetAsInteger(CodigoEmpresa);
    QueryCPR.Open();
    QueryCPRPG.Close();
    QueryCPRPG.Params[0].SetAsInteger(titulo);
    QueryCPRPG.Params[1].SetAsInteger(CodigoEmpresa);
    QueryCPRPG.Open();
    mostraTotaisParcelas();
}

void TFormNF::mostraTotaisParcelas()
{
    // Sums the installment value of each visible row. With a 1000.00 invoice and installments of
    // 400.00 and 500.00, the labels show 900.00 and a difference of 100.00.
    kv::Decimal total;
    if (QueryCPRPG.Active()) {
        const TField *valor = QueryCPRPG.FieldByName(QStringLiteral("cprpgv"));
        for (int i = 1; i <= kv::LinhasVisiveis(&QueryCPRPG); ++i) {
            kv::Decimal v;
            kv::Decimal::fromVariant(QueryCPRPG.ValueAt(i, valor), &v);
            total += v;
        }
    }
    kv::Decimal nota;
    // The invoice value is read only when there is a record, either new or stored; otherwise it
    // stays at its default.
    if (QueryNF.Active() && (Inserindo() || !QueryNF.IsEmpty()))
        nota = QueryNF.FieldByName(QStringLiteral("nfvl"))->AsDecimal();
    LabelTotalParcelas->SetCaption(QStringLiteral("Total Parcelas: ") + tformnf::dinheiro(total));
    LabelDiferenca->SetCaption(QStringLiteral("Diferença Valor Total: ") + tformnf::dinheiro(nota - total));
}

void TFormNF::QueryNFAfterScroll(TDataSet *)
{
    const int nfcod = inteiro("nfcod");
    MemoObs->Clear();
    if (nfcod > 0)
        MemoObs->SetText(kv::ObservacaoEntrada(nfcod));
    // Keeps the text as loaded, so the save can compare it with what the memo holds then.
    ObservacaoCarregada = MemoObs->Text();

    // Descriptions are looked up by code, including 0 for a new entry.
    const kv::DescricoesEntrada d = kv::DescricoesDaEntrada(nfcod);
    EditCNPJ->SetText(d.documento);
    EditParceiroDes->SetText(d.nome);
    EditParceiroFan->SetText(d.fantasia);
    EditOperacaoDes->SetText(d.operacao);
    EditMotivoDes->SetText(d.motivo);
    EditPenalidade->SetText(d.penalidade);
    EditRCADes->SetText(d.representante);

    // While inserting, QueryNFE keeps the row tbNovoClick inserted instead of being reloaded.
    if (!Inserindo()) {
        QueryNFE.Close();
        QueryNFE.Params[0].SetAsInteger(nfcod);
        QueryNFE.Open();
    }
    QueryNFI.Close();
    QueryNFI.Params[0].SetAsInteger(nfcod);
    QueryNFI.Open();
    QueryParcelasNF.Close();
    QueryParcelasNF.Params[0].SetAsInteger(nfcod);
    QueryParcelasNF.Open();
    m_itens->TotalizaItens();
    mostraTotaisItens();

    // Opened here only to learn the first title's code; abreParcelas reopens it with the same
    // parameters and loads that title's installments, or title 0 when there are none.
    QueryCPR.Close();
    QueryCPR.Params[0].SetAsInteger(inteiro("nfnum"));
    QueryCPR.Params[1].SetAsString(textoCampo("nfserie"));
    QueryCPR.Params[2].SetAsInteger(Parceiro());
    QueryCPR.Params[3].SetAsInteger(CodigoEmpresa);
    QueryCPR.Open();
    abreParcelas(QueryCPR.IsEmpty() ? 0 : QueryCPR.FieldByName(QStringLiteral("cprcod"))->AsInteger());

    // Expenses are keyed by number, series, partner and company, not by the entry code.
    QueryNFOD.Close();
    QueryNFOD.Params[0].SetAsInteger(inteiro("nfnum"));
    QueryNFOD.Params[1].SetAsString(textoCampo("nfserie"));
    QueryNFOD.Params[2].SetAsInteger(Parceiro());
    QueryNFOD.Params[3].SetAsInteger(CodigoEmpresa);
    QueryNFOD.Open();
    m_despesas->TotalizaDespesas();
    mostraTotalDespesas();

    // The return group shows only when a return reason is set on the record.
    GroupDevolucao->SetVisible(QueryNF.Active() && (Inserindo() || !QueryNF.IsEmpty())
                               && !QueryNF.FieldByName(QStringLiteral("nfmotivdevolnfcod"))->IsNull());
    // Stored entries take their operation's rules here; while inserting, the rules follow the
    // operation as it is chosen.
    if (!Inserindo() && QueryNF.Active() && !QueryNF.IsEmpty())
        AplicaRegrasOperacao();
}

void TFormNF::QueryNFAfterCancel(TDataSet *)
{
    // Pending edits and cached updates on the dependent queries are dropped along with the
    // header's cancel, then everything is reloaded from the record now current.
    for (TQuery *q : {&QueryCPR, &QueryCPRPG, &QueryNFE})
        if (q->Active()) {
            q->Cancel();
            q->CancelUpdates();
        }
    m_itens->Operacao = DadosOperacao();
    QueryNFAfterScroll(&QueryNF);
    habilitaControles();
}

void TFormNF::mostraTotalDespesas()
{
    LabelTotalDespesas->SetCaption(QStringLiteral("Total Despesas: ") + tformnf::dinheiro(m_despesas->Total));
}

void TFormNF::mostraTotaisItens()
{
    const kv::TotaisItensEntrada &t = m_itens->Totais;
    // The order here must match LabelTotais; the loop's 11 is the size of this array.
    const kv::Decimal valores[] = {t.bcICMS, t.vlICMS, t.bcST, t.vlST, t.frete, t.seguro,
                                   t.desconto, t.isento, t.ipi, t.produtos, t.despNRat};
    for (int i = 0; i < 11; ++i)
        LabelTotais[i]->SetCaption(tformnf::dinheiro(valores[i]));
}

void TFormNF::mostraValidacao()
{
    // Each validation line from m_itens goes on its own line in black.
    RichValidacao->Clear();
    for (const QString &linha : m_itens->Validacao)
        RichValidacao->AppendText(linha + QLatin1Char('\n'), clBlack);
}

// --- supplier XML

void TFormNF::bbCapturarXMLClick(TObject *)
{
    ImportarXML();
}

void TFormNF::ImportarXML()
{
    // Requires an operation, and refuses status "G", before any file is chosen.
    kv::ImportacaoXMLEntrada &imp = *m_importacao;
    struct EscondeProgresso {
        QProgressBar *barra;
        ~EscondeProgresso() { barra->setVisible(false); }
    };
    try {
        if (inteiro("nfopnfcod") <= 0)
            throw Exception(QStringLiteral("Selecione a operação de nota fiscal antes de importar o arquivo XML."));
        if (Operacao().status.trimmed() == QLatin1String("G"))
            throw Exception(QStringLiteral("Só é possivel importar arquivos XML se a operação for \"Contábil\" ou "
                                           "\"Gerencial Contábil\"."));
        const QString arquivo =
            EscolheArquivoAbrir(this, QStringLiteral("NFe|*.XML"), QStringLiteral("Selecione o arquivo a importar"));
        // An empty name means the file dialog was cancelled.
        if (arquivo.isEmpty())
            return;

        pBImportar->setVisible(true);
        // Hides the import bar on every exit once it has been shown.
        EscondeProgresso esconde{pBImportar};
        imp.Empresa = CodigoEmpresa;
        imp.Usuario = CodigoUsuario;
        imp.Operacao = Operacao();
        imp.IniciaProgresso = [this](int maximo) {
            pBImportar->setRange(0, maximo);
            pBImportar->setValue(0);
        };
        imp.Progresso = [this] {
            pBImportar->setValue(pBImportar->value() + 1);
            // Lets the bar repaint during a long import.
            QApplication::processEvents();
        };
        imp.Aviso = [](const QString &texto) { Mensagem(texto, 4); };
        // The report reaches the box once, whatever ends the import.
        struct Mostra {
            TFormNF *f;
            ~Mostra() { f->mostraRelatorioXML(); }
        };
        bool limpo = false;
        {
            // Scoped to the inner block, so the report is in the box before the final message
            // appears, even when the import throws.
            Mostra mostra{this};
            // True when the file has no criticism; only then is the entry filled.
            limpo = imp.CriticaXML(arquivo);
            if (limpo) {
                // The file fills the entry whole or not at all: a failure
                // halfway gives the screen back as it was before the file.
                kv::TelaDigitada digitada(this, {&QueryNF, &QueryNFI, &QueryNFE, &QueryCPRPG});
                digitada.AoRestaurar([this] {
                    m_itens->TotalizaItens();
                    mostraTotaisItens();
                    mostraTotaisParcelas();
                });
                const bool preenchida =
                    imp.InsereNotaXML({&QueryNF, &QueryNFI, &QueryNFE, m_itens->Operacao.geraCPR ? &QueryCPRPG : nullptr});
                // Marked as saved only after the fill returns, so an exception inside it restores
                // the earlier screen.
                digitada.Gravada();
                // If nothing was filled, XMLCarregado stays unset, so a later save stores no file.
                if (preenchida) {
                    EditCNPJ->SetText(imp.Fornecedor.documento);
                    EditParceiroDes->SetText(imp.Fornecedor.nome);
                    EditParceiroFan->SetText(imp.Fornecedor.fantasia);
                    XMLCarregado = imp.XMLCarregado();
                }
                m_itens->TotalizaItens();
                mostraTotaisItens();
                mostraTotaisParcelas();
            }
        }
        if (limpo) {
            Mensagem(QStringLiteral("Nenhuma crítica encontrada. Arquivo importado com sucesso!\r\nConfirme as "
                                    "informações na tela e clique em gravar."),
                     8);
            // After a clean import the first model is selected and capture is disabled until
            // habilitaControles runs again.
            ComboModelo->SetItemIndex(0);
            bbCapturarXML->SetEnabled(false);
        } else {
            Mensagem(QStringLiteral("Críticas foram encontradas. O arquivo não foi importado com sucesso!\r\nVerifique "
                                    "o log para mais informações."),
                     8);
        }
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNF::mostraRelatorioXML()
{
    // One edit block for the whole report: the box lays it out once.
    RichXML->clear();
    // Type 2 lines get a yellow background, type 1 lines red text, and all others a white
    // background.
    QTextCursor cursor(RichXML->document());
    cursor.beginEditBlock();
    bool primeira = true;
    for (const kv::LinhaRelatorioXML &l : m_importacao->Linhas) {
        QTextCharFormat formato;
        formato.setBackground(l.tipo == 2 ? QColor(Qt::yellow) : QColor(Qt::white));
        if (l.tipo == 1)
            formato.setForeground(QColor(Qt::red));
        // A block is inserted before every line except the first, so the report ends without an
        // empty line.
        if (!primeira)
            cursor.insertBlock();
        primeira = false;
        cursor.insertText(l.Exibida(), formato);
    }
    cursor.endEditBlock();
    // Scrolls to the end so the last lines are visible.
    RichXML->moveCursor(QTextCursor::End);
    RichXML->ensureCursorVisible();
}

// --- header rules

void TFormNF::bbOperacaoClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditOperacao);
    // A code typed and confirmed steers the screen as a chosen one does:
    // the save relies on the operation record.
    if (lookup && lookup->ExecutarLookup(Sender))
        AplicaRegrasOperacao();
}

void TFormNF::esvaziaParceiro()
{
    // The partner code is cleared only on a new entry; a stored entry keeps its code.
    EditParceiroDes->Clear();
    EditParceiroFan->Clear();
    if (Inserindo())
        defineCampo("nfparcod", QVariant());
}

void TFormNF::excluiParcelas()
{
    // Each pass removes one visible row: a row being edited or inserted is cancelled (an unposted
    // insert disappears), and any other row is deleted.
    if (!QueryCPRPG.Active())
        return;
    while (kv::LinhasVisiveis(&QueryCPRPG) > 0) {
        if (tformnf::editando(QueryCPRPG))
            QueryCPRPG.Cancel();
        else
            QueryCPRPG.Delete();
    }
    mostraTotaisParcelas();
}

void TFormNF::parceiroEscolhido(int codigo, const QString &nome, const QString &fantasia)
{
    // A new partner clears the chosen order, fills an empty exit date from the emission date,
    // warns about duplicates and drops the installments keyed so far.
    defineCampo("nfparcod", codigo);
    EditParceiroDes->SetText(nome);
    EditParceiroFan->SetText(fantasia);
    defineCampo("nfpccod", QVariant());
    if (textoCampo("nfdtsai").isEmpty())
        defineCampo("nfdtsai", QueryNF.FieldByName(QStringLiteral("nfdtemi"))->Value());
    ConfereDuplicidade();
    excluiParcelas();
    if (DBRGTipoFrete->Enabled()) {
        const QList<QRadioButton *> botoes = DBRGTipoFrete->findChildren<QRadioButton *>();
        // With exactly two freight buttons, freight "F" focuses the second and anything else the
        // first.
        if (botoes.size() == 2)
            kv::FocaSePossivel(botoes[textoCampo("nftipofrete") == QLatin1String("F") ? 1 : 0]);
    }
}

void TFormNF::EditCNPJExit(TObject *Sender)
{
    // The steps in order: an empty document clears the partner; stored entries stop; no operation
    // clears the field; an unchanged document stops; existing items restore the old partner;
    // otherwise look the partner up, or open the chooser.
    SaiCampo(Sender);
    const QString texto = EditCNPJ->Text();
    if (texto.trimmed().isEmpty()) {
        esvaziaParceiro();
        return;
    }
    if (!Inserindo())
        return;
    if (inteiro("nfopnfcod") <= 0) {
        EditCNPJ->Clear();
        esvaziaParceiro();
        Mensagem(QStringLiteral("Informe a operação desta nota fiscal."), 4);
        return;
    }
    // Documents are compared after DocumentoSemZeros on both sides, so an unchanged document does
    // nothing.
    if (kv::DocumentoSemZeros(texto) == kv::DocumentoSemZeros(m_cnpjEntrada))
        return;
    if (PossuiItens()) {
        Mensagem(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"), 8);
        // The partner of the text the field had on entry comes back.
        defineCampo("nfparcod", kv::ParceiroDoDocumento(kv::DigitosDocumento(m_cnpjEntrada)));
        EditCNPJ->SetText(m_cnpjEntrada);
        EditParceiroDes->SetText(m_nomeEntrada);
        EditParceiroFan->SetText(m_fantasiaEntrada);
        return;
    }
    // The search kind follows the partner label that the operation rules set.
    const bool fornecedor = LabelParceiro->Caption() == QLatin1String(kv::RotuloFornecedor);
    const kv::ParceiroEntrada p = kv::ParceiroPorDocumento(kv::DigitosDocumento(texto), fornecedor);
    if (p.codigo > 0) {
        parceiroEscolhido(p.codigo, p.nome, p.fantasia);
        m_cnpjEntrada = texto;
        return;
    }
    // No partner for this document: the chooser opens instead.
    bbParceiroClick(EditCNPJ);
}

void TFormNF::bbParceiroClick(TObject *)
{
    // A partner cannot change once items exist, since they were keyed for it.
    if (PossuiItens()) {
        Mensagem(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"), 8);
        return;
    }
    if (inteiro("nfopnfcod") <= 0) {
        if (Inserindo())
            defineCampo("nfparcod", QVariant());
        Mensagem(QStringLiteral("Informe a operação desta nota fiscal."), 4);
        return;
    }
    kv::ContextoLookupEntrada c;
    c.rotuloParceiro = LabelParceiro->Caption();
    QStringList linha;
    // Columns of the chosen row: 0 code, 1 name, 2 document, 3 trade name.
    if (!m_itens->Escolhe(kv::SQLLookupEntrada(kv::LookupEntrada::Parceiro, 2, c), linha))
        return;
    EditCNPJ->SetText(linha.value(2));
    m_cnpjEntrada = linha.value(2);
    parceiroEscolhido(linha.value(0).toInt(), linha.value(1), linha.value(3));
}

void TFormNF::bbPedidoClick(TObject *Sender)
{
    // Returns a refusal naming the field at fault, or nothing when the order may be chosen.
    const auto recusa = kv::ConfereEscolhaPedido(textoCampo("nfparcod"), textoCampo("nfopnfcod"), PossuiItens());
    if (recusa) {
        defineCampo("nfpccod", QVariant());
        Mensagem(recusa->mensagem, 4);
        switch (recusa->campo) {
        case kv::CampoPedidoEntrada::Parceiro:
            kv::FocaSePossivel(EditCNPJ);
            break;
        case kv::CampoPedidoEntrada::Operacao:
            kv::FocaSePossivel(DBEditOperacao);
            break;
        case kv::CampoPedidoEntrada::Pedido:
            kv::FocaSePossivel(DBEditPedido);
            break;
        }
        return;
    }
    TCriadorLookup *lookup = lookupDe(DBEditPedido);
    if (!lookup || !lookup->ExecutarLookup(Sender))
        return;
    // A chosen order with a freight type sets the entry's freight; an empty type leaves it as it
    // is.
    if (const int pedido = inteiro("nfpccod"); pedido > 0) {
        const QString frete = kv::TipoFretePedido(pedido);
        if (!frete.isEmpty())
            defineCampo("nftipofrete", frete);
    }
}

void TFormNF::ConfereDuplicidade()
{
    // Checked only on a new entry with number, series and partner all set; a duplicate only warns
    // and does not block.
    if (!Inserindo() || textoCampo("nfnum").isEmpty() || Parceiro() <= 0 || textoCampo("nfserie").isEmpty())
        return;
    if (kv::EntradaJaCadastrada(CodigoEmpresa, Parceiro(), inteiro("nfnum"), textoCampo("nfserie")))
        Mensagem(QString::fromUtf8(kv::MensagemEntradaDuplicada), 8);
}

void TFormNF::DBEditEmissaoExit(TObject *Sender)
{
    SaiCampo(Sender);
    // Skipped when the text equals ValorEntrada or the date is empty; a warning refocuses the
    // field and leaves the exit date as it is.
    if (!Inserindo() || DBEditEmissao->Text() == ValorEntrada || textoCampo("nfdtemi").isEmpty())
        return;
    const QString aviso = kv::AvisoDataEmissao(dataHora("nfcadhorario"), dataHora("nfdtemi"));
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 4);
        kv::FocaSePossivel(DBEditEmissao);
        return;
    }
    if (textoCampo("nfdtsai").isEmpty())
        defineCampo("nfdtsai", QueryNF.FieldByName(QStringLiteral("nfdtemi"))->Value());
}

void TFormNF::DBEditSaidaExit(TObject *Sender)
{
    SaiCampo(Sender);
    // Unlike the other date checks, this one also runs on a stored record.
    if (!QueryNF.Active() || (QueryNF.IsEmpty() && !Inserindo()))
        return;
    const QString tipo =
        kv::TipoDaOperacao(inteiro("nfopnfcod"));
    const QString aviso =
        kv::AvisoDataSaida(dataHora("nfdtemi"), dataHora("nfdtsai"), dataHora("nfcadhorario"), tipo);
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 4);
        kv::FocaSePossivel(DBEditSaida);
    }
}

void TFormNF::DBEditLancamentoExit(TObject *Sender)
{
    SaiCampo(Sender);
    // The launch date is checked against the server time, skipped under the same ValorEntrada rule
    // as the emission date.
    if (!Inserindo() || DBEditLancamento->Text() == ValorEntrada || textoCampo("nfcadhorario").isEmpty())
        return;
    const QString aviso = kv::AvisoDataLancamento(dataHora("nfcadhorario"), DataHoraServidor());
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 4);
        kv::FocaSePossivel(DBEditLancamento);
    }
}

void TFormNF::CalculaValorNota()
{
    // Recomputed only while editing, from the product, freight, insurance, ST, IPI, other-expense
    // and discount fields, and then the installment difference is refreshed.
    if (!tformnf::editando(QueryNF))
        return;
    const auto v = [this](const char *c) { return QueryNF.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    defineCampo("nfvl", kv::ValorNotaEntrada({v("nfvlpro"), v("nfvlfrete"), v("nfvlseguro"), v("nfvlicmsst"),
                                              v("nfvlipi"), v("nfvloutrasdesp"), v("nfvldesc")})
                            .toVariant());
    mostraTotaisParcelas();
}

void TFormNF::DBRGTipoFreteClick()
{
    // When the new freight type is locked by the expenses, the field goes back to
    // TipoFreteEntrada, or to null when that is empty.
    const QString novo = DBRGTipoFrete->Value();
    if (kv::TipoFreteTravado(QueryNFOD, novo, TipoFreteEntrada, CodigoEmpresa)) {
        Mensagem(QString::fromUtf8(kv::MensagemTipoFreteTravado), 8);
        defineCampo("nftipofrete", TipoFreteEntrada.isEmpty() ? QVariant() : QVariant(TipoFreteEntrada));
    }
}

void TFormNF::DBEditDevolucaoExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!Inserindo())
        return;
    try {
        // The reference follows the number and series on screen: the one
        // found below, or none; a reference kept from an earlier number
        // would credit the return to the wrong sale.
        defineCampo("nfdevolnfcod", QVariant());
        // A missing operation or partner throws into the catch below, which clears all return
        // fields and aborts.
        if (inteiro("nfopnfcod") <= 0)
            throw Exception(QStringLiteral("Informe a Operação."));
        if (Parceiro() <= 0)
            throw Exception(QStringLiteral("Informe o Cliente."));
        const int numero = inteiro("nfdevolnum");
        const QString serie = textoCampo("nfdevolserie");
        // A missing number or series, or an operation that takes no returned invoice, leaves
        // quietly with the reference cleared.
        if (numero <= 0 || serie.isEmpty() || !kv::OperacaoValidaNotaDevolvida(inteiro("nfopnfcod")))
            return;
        const kv::NotaDevolvida nota = kv::BuscaNotaDevolvida(Operacao().status, numero, serie, Parceiro(),
                                                              EditParceiroDes->Text(), CodigoEmpresa);
        defineCampo("nfdevolnfcod", nota.nfcod);
        defineCampo("nfrcaparcod", nota.representante > 0 ? QVariant(nota.representante) : QVariant());
        EditRCADes->SetText(nota.nomeRepresentante);
    } catch (const EAbort &) {
        // Rethrown as is, so an abort from the lookup clears nothing.
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        for (const char *c : {"nfdevolnum", "nfdevolserie", "nfmotivdevolnfcod", "nfdevolnfcod", "nfrcaparcod"})
            defineCampo(c, QVariant());
        EditMotivoDes->Clear();
        EditPenalidade->Clear();
        EditRCADes->Clear();
        Abort();
    }
}

void TFormNF::DBEditMotivoChange(TObject *)
{
    if (!Inserindo())
        return;
    const QString codigo = DBEditMotivo->Text().trimmed();
    // The change event fires on every keystroke; the stored code makes the description, penalty
    // and damage warning react once per distinct code.
    if (codigo == m_motivoEntrada)
        return;
    m_motivoEntrada = codigo;
    EditMotivoDes->Clear();
    EditPenalidade->Clear();
    if (!codigo.isEmpty() && kv::MotivoTrataAvaria(codigo.toInt()))
        Mensagem(QString::fromUtf8(kv::MensagemMotivoAvaria), 8);
}
