/*
 * Drives the entry update screen. The filter controls build a kv::FiltroAtuEntr, which
 * TDMAtuEntr::AbreNotas turns into the list of entries, and the items grid shows what the data
 * module opens for the list's current row. Marking in the first column is handled by
 * TGridCustomizado. comMarcadas filters the list down to the marked rows for a while, so that
 * releasing and printing walk only those rows. Releasing hands each marked entry to
 * TServicoAtualizacaoEntrada and then selects the list again. Habilita runs after each change to
 * the list or to the chosen status, because the buttons depend on both.
 */
#include "purchasing/entry/TFormAtuEntr.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/entry/TServicoAtualizacaoEntrada.h"
#include "registers/RotinasCadastros.h"
#include "shell/PrivilegiosEspeciais.h"

// The open instance, if any. The destructor and OnDestroy reset it only while it still points to
// the form being destroyed, so closing another instance never clears it.
TFormAtuEntr *FormAtuEntr = nullptr;

namespace atuentr {

constexpr int kAjuda = 54;

// A row counts as marked only when its check field holds exactly "X". Any other value, empty
// included, is unmarked.
bool marcada(const TDataSet &ds)
{
    return ds.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
}

} // namespace atuentr

TFormAtuEntr::TFormAtuEntr(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAtuEntr"));
    SetCaption(QStringLiteral("Atualização de Entradas"));
    SetKeyPreview(true);
    resize(1100, 720);
    // The data module is owned by the parent widget when there is one, otherwise by the form
    // itself, so it lives as long as that owner.
    DM = new TDMAtuEntr(parent ? static_cast<QObject *>(parent) : static_cast<QObject *>(this));

    GroupFiltros = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupFiltros->SetName(QStringLiteral("GroupFiltros"));
    GroupFiltros->SetBounds(4, 4, 1090, 80);
    kv::RotuloEm(GroupFiltros, "Parceiro", 8, 18);
    EditParceiro = new TEdit(GroupFiltros);
    EditParceiro->SetName(QStringLiteral("EditParceiro"));
    EditParceiro->SetBounds(8, 36, 70, 22);
    bbParceiro = kv::BotaoBusca(GroupFiltros, "bbParceiro", 80, 36);
    EditParceiroDes = new TEdit(GroupFiltros);
    EditParceiroDes->SetName(QStringLiteral("EditParceiroDes"));
    EditParceiroDes->SetBounds(106, 36, 280, 22);
    EditParceiroDes->SetReadOnly(true);
    kv::RotuloEm(GroupFiltros, "De", 396, 18);
    DTDe = kv::DataEm(GroupFiltros, "DTDe", 396, 36);
    kv::RotuloEm(GroupFiltros, "Até", 516, 18);
    DTAte = kv::DataEm(GroupFiltros, "DTAte", 516, 36);
    for (TDateTimePicker *d : {DTDe, DTAte})
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    CheckQualquerData = kv::CaixaEm(GroupFiltros, "CheckQualquerData", "Qualquer data", 636, 38, 120);
    RGSituacao = kv::EscolhaEm(GroupFiltros, "RGSituacao", "Situação",
                               {QStringLiteral("Pendente"), QStringLiteral("Atualizado")}, 0, 766, 12, 200, 2);
    bbSelecionar = new TBitBtn(GroupFiltros, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(976, 32, 100, 28);

    auto *notas = new TGroupBox(this, QStringLiteral("Notas Fiscais"));
    notas->SetName(QStringLiteral("GroupNotas"));
    notas->SetBounds(4, 88, 1090, 250);
    DBGridNotas = kv::GradeEm(notas, "DBGridNotas", &DM->DsFornNF, 6, 18, 1076, 224,
                              {{"check", " "},
                               {"nfcod", "Código"},
                               {"nfnum", "NF.Num"},
                               {"nfserie", "Série"},
                               {"nfopnfcod", "Cód.Operação"},
                               {"OpNFDes", "Operação"},
                               {"nfdtemi", "Dt.Emissão"},
                               {"nfvl", "Vl.Total"},
                               {"nfparcod", "Cód.Forn"},
                               {"pardes", "Fornecedor"}});
    // The marking helper is created once. bbSelecionarClick binds it to the first column again
    // after each opening, because the list's fields are new each time.
    m_marcas = std::make_unique<TGridCustomizado>(DBGridNotas);
    m_marcas->DefinirColunaMarcacao(DBGridNotas->Columns(0));
    // Entries whose row has temPendenciaLote = 'S' are drawn in gray, the colour of the
    // lot-pending legend. If the field is absent, every row is black. The value is read at
    // DrawingRecNo, the record being painted, not at the current row.
    DBGridNotas->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        const TField *f = DM->QueryFornNF.FindField(QStringLiteral("temPendenciaLote"));
        const bool lote = f && DM->QueryFornNF.ValueAt(DBGridNotas->DrawingRecNo(), f).toString() == QLatin1String("S");
        DesenhaCelula(DBGridNotas, lote ? TColor(0x808080) : clBlack, rect, this, estado, coluna);
    };

    auto *itens = new TGroupBox(this, QStringLiteral("Ítens da Nota"));
    itens->SetName(QStringLiteral("GroupItens"));
    itens->SetBounds(4, 342, 1090, 300);
    DBGridItens = kv::GradeEm(itens, "DBGridItens", &DM->DsNFI, 6, 18, 1076, 230,
                              {{"nfiprocod", "Cód.Pro"},
                               {"prodes", "Produto"},
                               {"proref", "Referência"},
                               {"uvedes", "Embalagem"},
                               {"uveun", "UN"},
                               {"qtde", "Qtde"},
                               {"nfivl", "Vl.Total"},
                               {"vlnf", "Vl.Unit"},
                               {"vlfrete", "Vl.Frete"},
                               {"vlfreteconhecfrete", "Vl.C.Frete"},
                               {"vlipi", "Vl.IPI"},
                               {"vlst", "Vl.ST"},
                               {"vloutrasdesp", "Outras Desp"},
                               {"vloutrasdespforn", "Outras Desp Forn"},
                               {"nfivldesc", "Desc"},
                               {"nficustocompra", "Custo Compra"},
                               {"nfisugprcustocompraant", "Custo Anterior"},
                               {"percvariacaocustocompra", "% Variação Custo"},
                               {"vlcredicmsunit", "Créd. ICMS"},
                               {"vlcredpiscofinsunit", "Créd. Pis Cofins"},
                               {"nficustoreal", "Custo Contábil"},
                               {"nfisugprstp", "% STP"},
                               {"nfisugprmargatual", "%Mg Atual"},
                               {"nfisugprvlvendasug", "Pr.Venda.Sug"},
                               {"nfisugprvlvendaatual", "Pr.Venda.Atual"},
                               {"percvariacaoprecovenda", "% Variação Preço"}});
    // Each item is coloured by comparing its purchase cost with the previous one. For example,
    // cost 12.50 against 10.00 is red, 9.00 against 10.00 is green, and 10.00 against 10.00 is
    // black.
    DBGridItens->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        const int linha = DBGridItens->DrawingRecNo();
        kv::Decimal custo, anterior;
        kv::Decimal::fromVariant(DM->QNFI.ValueAt(linha, DM->QNFI.FieldByName(QStringLiteral("nficustocompra"))), &custo);
        kv::Decimal::fromVariant(
            DM->QNFI.ValueAt(linha, DM->QNFI.FieldByName(QStringLiteral("nfisugprcustocompraant"))), &anterior);
        const TColor cor = custo > anterior ? clRed : anterior > custo ? clGreen : clBlack;
        DesenhaCelula(DBGridItens, cor, rect, this, estado, coluna);
    };
    // Both legend groups sit on the row y = 254 under the items grid. The x positions put the
    // entries legend on the left and the items legend on the right.
    const struct {
        const char *texto;
        TColor cor;
        int x;
    } legendas[] = {{"Legenda - Status:", clBlack, 8},         {"Nota com Produto mais Caro", clRed, 120},
                    {"Lançamento de Lote Pendente", TColor(0x808080), 320}, {"Legenda - Status:", clBlack, 540},
                    {"Produto mais caro", clRed, 650},         {"Produto mais Barato", clGreen, 800}};
    for (const auto &l : legendas)
        kv::RotuloEm(itens, l.texto, l.x, 254)->Font()->SetColor(l.cor);

    CheckLevantamentoST = kv::CaixaEm(this, "CheckLevantamentoST", "Levantamento de ST", 8, 656, 160);
    bbImprSugestao = new TBitBtn(this, QStringLiteral("&Impr.Sugestão"));
    bbImprSugestao->SetName(QStringLiteral("bbImprSugestao"));
    bbImprSugestao->SetBounds(180, 650, 120, 28);
    CheckAtualizarCustos = kv::CaixaEm(this, "CheckAtualizarCustos", "Atualizar Custos", 820, 656, 140);
    // Starts checked and is shown only to users with the privilege to choose. For everyone else it
    // stays hidden but checked, so bbLiberarClick updates costs for them as well as stock.
    CheckAtualizarCustos->SetChecked(true);
    CheckAtualizarCustos->SetVisible(ModeloPrivAcaoUsuario::PermiteEscolherAtualizacaoCustoEntrada());
    bbLiberar = new TBitBtn(this, QStringLiteral("&Liberar"));
    bbLiberar->SetName(QStringLiteral("bbLiberar"));
    bbLiberar->SetBounds(970, 650, 120, 28);

    // Supplier lookup. tipo 1 resolves a typed code to its name, and tipo 2 lists the names that
    // match the text. Both offer only suppliers with entry-nature invoices in status 'NA' in the
    // current company, whichever status RGSituacao shows.
    m_lookup = new TCriadorLookup(EditParceiro, {EditParceiroDes}, bbParceiro, [](QObject *, quint8 tipo, QString &sql) {
        const QString empresa = QString::number(CodigoEmpresa);
        if (tipo == 1)
            sql = QStringLiteral("select pardes from par join forn on forparcod = parcod where parcod = :0 and exists "
                                 "(select 1 from nf join opnf on opnfcod = nfopnfcod and opnfnat = 'E' where nfparcod "
                                 "= parcod and nfsta = 'NA' and nfempparcod = %1)")
                      .arg(empresa);
        else if (tipo == 2)
            sql = QStringLiteral("select forparcod as \"Código\", pardes as \"Fornecedor\" from forn join par on "
                                 "parcod = forparcod join nf on nfparcod = forparcod and nfsta = 'NA' and nfempparcod = "
                                 "%1 join opnf on opnfcod = nfopnfcod and opnfnat = 'E' where pardes like :0 group by "
                                 "forparcod, pardes order by pardes")
                      .arg(empresa);
    });
    bbParceiro->SetHint(QStringLiteral("Listagem de Fornecedores"));

    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    bbLiberar->OnClick = [this](TObject *s) { bbLiberarClick(s); };
    bbImprSugestao->OnClick = [this](TObject *s) { bbImprSugestaoClick(s); };
    // Changing the status enables or disables the buttons without reopening the list.
    RGSituacao->OnClick = [this](TObject *) { Habilita(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE)
            Close();
        else if (k == VK_F1)
            ::Application().HelpContext(atuentr::kAjuda);
    };
    // The data module's queries are closed before the base class handles the close.
    OnClose = [this](TObject *s, TCloseAction &a) {
        DM->Fecha();
        TFormBase::FormClose(s, a);
    };
    OnDestroy = [this](TObject *) {
        if (FormAtuEntr == this)
            FormAtuEntr = nullptr;
    };
    // No list is open yet, so Liberar starts disabled, and so does Impr.Sugestão while Pendente is
    // chosen.
    Habilita();
}

TFormAtuEntr::~TFormAtuEntr()
{
    if (FormAtuEntr == this)
        FormAtuEntr = nullptr;
}

void TFormAtuEntr::FormShow(TObject *)
{
    // Both dates default to the server's date, not the workstation clock, each time the form is
    // shown.
    const QDate hoje = DataHoraServidor().date();
    DTDe->SetDate(hoje);
    DTAte->SetDate(hoje);
    Habilita();
}

void TFormAtuEntr::Habilita()
{
    const bool lista = DM->QueryFornNF.Active() && !DM->QueryFornNF.IsEmpty();
    // Liberar needs an open, non-empty list and the Pendente status (index 0).
    bbLiberar->SetEnabled(lista && RGSituacao->ItemIndex() == 0);
    // Impr.Sugestão follows Liberar, and with Atualizado (index 1) it is enabled even when no list
    // is open.
    bbImprSugestao->SetEnabled(bbLiberar->Enabled() || RGSituacao->ItemIndex() == 1);
}

void TFormAtuEntr::bbSelecionarClick(TObject *)
{
    try {
        kv::FiltroAtuEntr f;
        f.empresa = CodigoEmpresa;
        // An empty supplier leaves fornecedor at 0, meaning any supplier. Text that StrToInt
        // rejects is reported as an invalid Parceiro field, not as a conversion error.
        const QString fornecedor = EditParceiro->Text().trimmed();
        if (!fornecedor.isEmpty()) {
            try {
                f.fornecedor = StrToInt(fornecedor);
            } catch (const kv::EConvertError &) {
                throw Exception(ValorInvalidoCampo(QStringLiteral("Parceiro")));
            }
        }
        f.qualquerData = CheckQualquerData->Checked();
        f.de = DTDe->Date();
        f.ate = DTAte->Date();
        f.atualizadas = RGSituacao->ItemIndex() == 1;
        DM->AbreNotas(f);
        // The list's fields are new with every opening: the mark follows.
        m_marcas->DefinirColunaMarcacao(DBGridNotas->Columns(0));
        // An empty result closes the data module, so Habilita sees no open list and disables
        // Liberar before the message.
        if (DM->QueryFornNF.IsEmpty()) {
            DM->Fecha();
            Habilita();
            Mensagem(QStringLiteral("Nenhuma nota disponível para atualização."), 8);
            return;
        }
        DM->QueryFornNF.First();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
    // Reached after success or after a caught error, so the buttons match the final state of the
    // list. The empty-list return has already called Habilita itself.
    Habilita();
}

void TFormAtuEntr::comMarcadas(const std::function<void()> &fn)
{
    TQuery &q = DM->QueryFornNF;
    // The handler hides every unmarked row. It stays assigned afterwards; only Filtered is
    // switched off.
    q.OnFilterRecord = [](TDataSet *ds, bool &aceita) { aceita = atuentr::marcada(*ds); };
    q.SetFiltered(true);
    // Guard that switches the filter off whenever comMarcadas leaves, by return or by exception.
    // It skips this if the query is no longer active by then.
    struct Remove {
        TQuery &q;
        ~Remove()
        {
            if (q.Active())
                q.SetFiltered(false);
        }
    } remove{q};
    // fn starts at the first marked row. bbImprSugestaoClick relies on this to take its entry
    // code.
    q.First();
    fn();
}

void TFormAtuEntr::bbLiberarClick(TObject *)
{
    // With cost update unchecked, the user must first confirm a stock-only release. Any answer
    // other than Yes, to this question or the next, stops before anything is changed.
    if (!CheckAtualizarCustos->Checked()
        && Mensagem(QStringLiteral("A opção ") + CheckAtualizarCustos->Caption() + QStringLiteral(" está desmarcada.")
                        + QStringLiteral("\r\nDessa forma apenas o estoque será atualizado, o custo do produto será "
                                         "mantido.\r\nTem certeza que deseja liberar a(s) nota(s) selecionada(s) sem "
                                         "atualizar o custo?"),
                    16)
               != mrYes)
        return;
    if (Mensagem(QStringLiteral("Deseja realmente liberar o estoque dos produtos?"), 16) != mrYes)
        return;
    QString falha;
    bool liberadas = false;
    try {
        comMarcadas([&] {
            TQuery &q = DM->QueryFornNF;
            // Under the filter, an empty query means no row is marked.
            if (q.IsEmpty())
                throw Exception(QStringLiteral("Marque as entradas que serão liberadas."));
            // Refuses when the loaded items carry status 'EX'. These are the items the data module
            // opened for the list's current row.
            if (DM->QNFI.Active() && !DM->QNFI.IsEmpty()
                && DM->QNFI.FieldByName(QStringLiteral("nfsta"))->AsString().trimmed() == QLatin1String("EX"))
                throw Exception(QStringLiteral("A nota a ser liberada encontra-se excluída."));
            Aguarde(2);
            // Guard that closes the wait dialog and enables the five controls again on every way
            // out, including an exception from the service. The final bbSelecionarClick then lets
            // Habilita set Liberar and Impr.Sugestão to what the new list allows.
            struct Restaura {
                TFormAtuEntr *f;
                ~Restaura()
                {
                    FechaAguarde();
                    for (QWidget *w : {static_cast<QWidget *>(f->bbLiberar), static_cast<QWidget *>(f->bbImprSugestao),
                                       static_cast<QWidget *>(f->bbSelecionar), static_cast<QWidget *>(f->EditParceiro),
                                       static_cast<QWidget *>(f->bbParceiro)})
                        w->setEnabled(true);
                }
            } restaura{this};
            // The controls are disabled while the service runs, so no new selection or second
            // release can start.
            for (QWidget *w : {static_cast<QWidget *>(bbLiberar), static_cast<QWidget *>(bbImprSugestao),
                               static_cast<QWidget *>(bbSelecionar), static_cast<QWidget *>(EditParceiro),
                               static_cast<QWidget *>(bbParceiro)})
                w->setEnabled(false);
            TServicoAtualizacaoEntrada servico;
            const auto valor = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)); };
            // Every marked entry is added before Atualiza runs once, so the marked set is released
            // in that single call. The fields are read by name from each filtered row.
            for (q.First(); !q.Eof(); q.Next())
                servico.AdicionaNota(valor("nfcod")->AsInteger(), valor("nfnum")->AsInteger(),
                                     valor("nfserie")->AsString().trimmed(), valor("nfparcod")->AsInteger(),
                                     valor("nfopnfcod")->AsInteger(), valor("opnftopnfcod")->AsString().trimmed());
            // The first argument tells whether costs are updated as well as stock. liberadas
            // becomes true only if Atualiza returns without throwing.
            servico.Atualiza(CheckAtualizarCustos->Checked(), true);
            liberadas = true;
        });
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        // Only the message is kept here. It is shown after both guards have run, once the wait
        // dialog is closed.
        falha = e.message();
    }
    if (liberadas) {
        Mensagem(QStringLiteral("Estoque liberado!"), 8);
        // After a release the supplier filter is emptied, so the selection below lists every
        // supplier's entries.
        EditParceiro->Clear();
        EditParceiroDes->Clear();
        DM->Fecha();
    } else if (!falha.isEmpty()) {
        Mensagem(falha, 4);
    }
    // The list again, as the database now holds it.
    bbSelecionarClick(bbSelecionar);
}

void TFormAtuEntr::bbImprSugestaoClick(TObject *)
{
    try {
        // Only one marked entry is printed: the report gets the nfcod of the first marked row,
        // where comMarcadas positioned the list.
        comMarcadas([this] {
            TQuery &q = DM->QueryFornNF;
            if (!q.Active() || q.IsEmpty()) {
                Mensagem(QStringLiteral("Selecione ao menos uma entrada."), 8);
                return;
            }
            // The Levantamento de ST box picks the ST survey report instead of the price
            // suggestion report. Both receive the company and the entry code.
            TRelatorioVisualizador r(CheckLevantamentoST->Checked() ? QStringLiteral("kv_levantamento_st")
                                                                     : QStringLiteral("kv_sugestao_preco"));
            r.AdicionaParametroInteiro(QStringLiteral("P_EMP"), CodigoEmpresa);
            r.AdicionaParametroInteiro(QStringLiteral("P_NFCOD"), q.FieldByName(QStringLiteral("nfcod"))->AsInteger());
            r.Executa(0);
        });
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}
