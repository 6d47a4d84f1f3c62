#include "purchasing/orders/TFormNFPedCompra.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"

#include <QApplication>
#include <QProgressBar>

TFormNFPedCompra *FormNFPedCompra = nullptr;

namespace {

constexpr int kAjuda = 53;

TLabel *rotulo(QWidget *pai, const char *texto, int x, int y)
{
    auto *l = new TLabel(pai, QString::fromUtf8(texto));
    l->SetBounds(x, y, 120, 16);
    return l;
}

TEdit *edit(QWidget *pai, const char *nome, int x, int y, int largura, bool leitura = true)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(leitura);
    return e;
}

TDBEdit *dbEdit(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, int x, int y, int largura)
{
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    e->SetBounds(x, y, largura, 22);
    return e;
}

void colunas(TDBGrid *grade, std::initializer_list<std::pair<const char *, const char *>> lista)
{
    for (const auto &[campo, titulo] : lista)
        grade->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
}

void cor(TWinControl *c, bool habilitado)
{
    c->SetEnabled(habilitado);
    c->SetColor(habilitado ? clWindow : clBtnFace);
}

} // namespace

TFormNFPedCompra::TFormNFPedCompra(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormNFPedCompra"));
    SetCaption(QStringLiteral("Entrada de Mercadoria"));
    SetHint(QStringLiteral("Despesas que não são divididas, item a item, automaticamente pelo sistema,\rou seja, "
                           "despesas rateadas manualmente, distribuídas entre os itens necessários"));
    resize(1024, 680);
    PanelTitulo = new TPanel(this, TituloRotina());
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    tbCalcular = new TToolButton(ToolBar1, QStringLiteral("tbCalcular"), QStringLiteral("Calcular Nota"));
    tbCapturarXML = new TToolButton(ToolBar1, QStringLiteral("tbCapturarXML"), QStringLiteral("Capturar XML"));
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(96, 36);

    montaDatasets();

    GroupPedido = new TGroupBox(this, QStringLiteral("Pedido de Compra"));
    GroupPedido->SetAlign(alTop);
    GroupPedido->SetHeight(64);
    rotulo(GroupPedido, "Pedido", 8, 16);
    EditPed = edit(GroupPedido, "EditPed", 8, 32, 90);
    rotulo(GroupPedido, "Fornecedor", 106, 16);
    EditCNPJ = edit(GroupPedido, "EditCNPJ", 106, 32, 130);
    EditForDes = edit(GroupPedido, "EditForDes", 240, 32, 360);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabItensPedido = new TTabSheet(PageControl1, QStringLiteral("Itens do Pedido"));
    TabCabecalho = new TTabSheet(PageControl1, QStringLiteral("Cabeçalho da Nota"));
    TabDespesas = new TTabSheet(PageControl1, QStringLiteral("Despesas"));
    TabItensNota = new TTabSheet(PageControl1, QStringLiteral("Itens da Nota"));
    TabPagamento = new TTabSheet(PageControl1, QStringLiteral("Pagamento"));
    TabXML = new TTabSheet(PageControl1, QStringLiteral("Arquivo XML"));

    DBGridItensPedido = new TDBGrid(TabItensPedido);
    DBGridItensPedido->SetName(QStringLiteral("DBGridItensPedido"));
    DBGridItensPedido->SetBounds(4, 4, 1000, 480);
    DBGridItensPedido->SetDataSource(&DsPCI);
    colunas(DBGridItensPedido, {{"pciprocod", "Código"}, {"pciuveun", "UN"}, {"pciprcompra", "Preço"},
                                {"pciuvemult", "Mult"}, {"pciqtde", "Qtde Pedida"}, {"pciqtdeent", "Qtde. Entrada"}});
    for (int i = 0; i < 5; ++i)
        DBGridItensPedido->Columns(i)->SetReadOnly(true);

    montaCabecalho(TabCabecalho);

    DBGrid2 = new TDBGrid(TabItensNota);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(4, 4, 1000, 360);
    DBGrid2->SetDataSource(&DsNFI);
    DBGrid2->SetReadOnly(true);
    colunas(DBGrid2, {{"nfipprocod", "Código"},        {"nfipuvessegcod", "Embalagem"}, {"nfippcod", "Pedido"},
                      {"nfiqtde", "Qtde"},             {"nfipuvemult", "Mult"},         {"nfivt", "Total"},
                      {"nfialiqicms", "Aliq ICMS"},    {"nfivbcicms", "B.C. ICMS"},     {"nfivisento", "Isento"},
                      {"nfivoutros", "Outros"},        {"nfivbcicmsret", "BC ICMS Subst"}, {"nfivret", "ICMS Subst"},
                      {"nfivipi", "IPI"},              {"nfigtcst", "CST"},             {"nfigtcfopcod", "CFOP"},
                      {"nfivdespnrat", "Desp. Não Rat."}, {"nfipercbonpr", "% B. Prod."}, {"nfipercbonfi", "% B. Fin."},
                      {"nfivdesprat", "Desp. Rat."},   {"nfivendor", "Vendor"},         {"nfi_frete", "Frete"},
                      {"nfi_seguro", "Seguro"}});
    GroupLotes = new TGroupBox(TabItensNota, QStringLiteral("Lotes usados"));
    GroupLotes->SetName(QStringLiteral("GroupLotes"));
    GroupLotes->SetBounds(4, 370, 440, 120);
    rotulo(GroupLotes, "Número", 8, 18);
    EditLoteNumero = edit(GroupLotes, "EditLoteNumero", 8, 34, 140, false);
    EditLoteNumero->SetCharCase(ecUpperCase);
    rotulo(GroupLotes, "Qtde", 156, 18);
    EditLoteQtde = edit(GroupLotes, "EditLoteQtde", 156, 34, 70, false);
    EditLoteQtde->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            EditLoteQtdeEnter();
        }
    };
    GroupDadosLote = new TGroupBox(TabItensNota, QStringLiteral("Dados do lote"));
    GroupDadosLote->SetName(QStringLiteral("GroupDadosLote"));
    GroupDadosLote->SetBounds(452, 370, 552, 120);
    rotulo(GroupDadosLote, "Número", 8, 18);
    EditDadosNumero = edit(GroupDadosLote, "EditDadosNumero", 8, 34, 140);
    rotulo(GroupDadosLote, "Data de Validade", 156, 18);
    DateValidade = new TDateTimePicker(GroupDadosLote);
    DateValidade->SetName(QStringLiteral("DateValidade"));
    DateValidade->SetBounds(156, 34, 110, 22);
    rotulo(GroupDadosLote, "Classificação", 274, 18);
    EditClassificacao = edit(GroupDadosLote, "EditClassificacao", 274, 34, 200);
    bbLoteEditar = new TButton(GroupDadosLote, QStringLiteral("Editar"));
    bbLoteEditar->SetBounds(8, 70, 80, 26);
    bbLoteGravar = new TButton(GroupDadosLote, QStringLiteral("Gravar"));
    bbLoteGravar->SetBounds(96, 70, 80, 26);
    bbLoteCancelar = new TButton(GroupDadosLote, QStringLiteral("Cancelar"));
    bbLoteCancelar->SetBounds(184, 70, 80, 26);
    bbLoteGravar->OnClick = [this](TObject *) { bbLoteGravarClick(); };
    bbLoteCancelar->OnClick = [this](TObject *) {
        if (Mensagem(QStringLiteral("Tem certeza que deseja cancelar o cadastro desse lote?"), 1) != mrYes)
            return;
        m_loteNovo.reset();
        EditDadosNumero->SetText(QString());
        EditClassificacao->SetText(QString());
        habilitaDadosLote(false);
    };
    habilitaDadosLote(false);

    DBGridParcelas = new TDBGrid(TabPagamento);
    DBGridParcelas->SetName(QStringLiteral("DBGridParcelas"));
    DBGridParcelas->SetBounds(4, 60, 600, 300);
    DBGridParcelas->SetDataSource(&DsNFPg);
    DBGridParcelas->SetReadOnly(true);
    colunas(DBGridParcelas,
            {{"nfpgcod", "Parc."}, {"nfpgtccod", "Cobr."}, {"nfpgv", "Valor"}, {"nfpgdvenc", "Vencimento"}});

    DsNF.OnStateChange = [this](TDataSource *) { DsNFStateChange(); };
    QueryNF.OnNewRecord = [this](TDataSet *d) { QueryNFNewRecord(d); };
    QueryPCI.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryPCI.BeforePost = [this](TDataSet *d) {
        const QString erro = kv::ConfereQtdeEntrada(d->FieldByName(QStringLiteral("pciqtde"))->AsDecimal(),
                                                    d->FieldByName(QStringLiteral("pciqtdeent"))->AsDecimal());
        if (!erro.isEmpty()) {
            Mensagem(erro, 4);
            Abort();
        }
    };
    QueryPCI.AfterPost = [this](TDataSet *) {
        tbCalcular->SetEnabled(true);
        tbGravar->SetEnabled(false);
    };

    OnCreate = [this](TObject *s) {
        TFormBase::FormCreate(s);
        VerificaPrivilegios(m_incluir, m_alterar, m_excluir);
        PageControl1->SetActivePage(TabItensPedido);
        m_controleLote = RetornaValor(QStringLiteral("select conf_usa_controledelote from conf where confempparcod =:0"),
                                      CodigoEmpresa)
                             .toString()
                         == QLatin1String("S");
    };
    OnShow = [this](TObject *) {
        // The header opens empty by its four key values (the series is text).
        IniciaForm(this, nullptr);
        abreDaNota(0, QString(), 0, 0);
        GroupLotes->SetVisible(m_controleLote);
        GroupDadosLote->SetVisible(m_controleLote);
        DsNFStateChange();
    };
    OnDestroy = [this](TObject *) {
        if (FormNFPedCompra == this)
            FormNFPedCompra = nullptr;
    };
    tbNovo->OnClick = [this](TObject *) { tbNovoClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbCalcular->OnClick = [this](TObject *) { CalculaNota(); };
    tbBuscar->OnClick = [this](TObject *) { tbBuscarClick(); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjuda); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormNFPedCompra::~TFormNFPedCompra()
{
    if (FormNFPedCompra == this)
        FormNFPedCompra = nullptr;
}

QString TFormNFPedCompra::SqlBuscaPedido()
{
    return QStringLiteral("select distinct pccod,pcempparcod,parcnpjcpf as CNPJ,pardes as Descricao,pcvt,opnfcod as "
                          "Operacao from par join forn on forparcod = parcod join pc on pcforparcod = parcod join opnf "
                          "on opnfcod = pcopnfcod where pardes like :0 and pcsta = 'AA' order by pccod desc limit 200");
}

void TFormNFPedCompra::montaDatasets()
{
    const auto prepara = [](TQuery &q, TDataSource &fonte, const char *nome, const char *sql) {
        q.SetName(QString::fromLatin1(nome));
        q.SetDatabase(vuzov);
        q.SQL.SetText(QString::fromLatin1(sql));
        q.SetCachedUpdates(true);
        fonte.SetDataSet(&q);
        fonte.AutoEdit = false;
    };
    prepara(QueryNF, DsNF, "QueryNF", "select * from nf where nfnum=:0 and nfserie=:1 and nfparcod=:2 and nfempparcod=:3");
    prepara(QueryNFI, DsNFI, "QueryNFI",
            "select * from nfi where nfinfnum=:0 and nfinfserie=:1 and nfinfparcod=:2 and nfinfempparcod=:3");
    prepara(QueryNFPg, DsNFPg, "QueryNFPg",
            "select * from nfpg where nfpgnfnum=:0 and nfpgnfserie=:1 and nfpgnfparcod=:2 and nfpgnfempparcod=:3 "
            "order by nfpgcod");
    prepara(QueryPC, DsPC, "QueryPC", "select * from pc where pccod=:0 and pcempparcod=:1");
    prepara(QueryPCI, DsPCI, "QueryPCI", "select * from pci where (pcipccod=:0) and (pcipcempparcod =:1) order by pciprocod");
    DsPCI.AutoEdit = true;
}

void TFormNFPedCompra::montaCabecalho(QWidget *pagina)
{
    rotulo(pagina, "Operação", 8, 4);
    DBEditOperacao = dbEdit(pagina, &DsNF, "DBEditOperacao", "nfopnfcod", 8, 20, 60);
    DBEditOperacao->SetReadOnly(true);
    EditOperacaoDes = edit(pagina, "EditOperacaoDes", 72, 20, 300);
    rotulo(pagina, "Número", 380, 4);
    DBEditNumero = dbEdit(pagina, &DsNF, "DBEditNumero", "nfnum", 380, 20, 90);
    DBEditNumero->SetMaxLength(8);
    rotulo(pagina, "Série", 476, 4);
    DBEditSerie = dbEdit(pagina, &DsNF, "DBEditSerie", "nfserie", 476, 20, 50);
    rotulo(pagina, "Emissão", 8, 48);
    DBEditEmissao = dbEdit(pagina, &DsNF, "DBEditEmissao", "nfdemi", 8, 64, 100);
    rotulo(pagina, "Saída", 116, 48);
    DBEditSaida = dbEdit(pagina, &DsNF, "DBEditSaida", "nfdsai", 116, 64, 100);
    DBEditEmissao->OnExit = [this](TObject *) { DBEditEmissaoExit(); };
    DBEditSerie->OnExit = [this](TObject *) { VerificaNotaCadastrada(); };
    DBEditSaida->OnExit = [this](TObject *) { DBEditSaidaExit(); };
    rotulo(pagina, "Lançamento", 224, 48);
    DBEditLancamento = dbEdit(pagina, &DsNF, "DBEditLancamento", "nfdlan", 224, 64, 140);
    rotulo(pagina, "Dias Prorr.", 372, 48);
    DBEditDiasProrr = dbEdit(pagina, &DsNF, "DBEditDiasProrr", "nfqtdediasp", 372, 64, 60);
    DBEditDiasProrr->SetReadOnly(true);
    DBEditDiasProrr->SetHint(QStringLiteral("Qtde. de dias que a nota chegou em atraso"));
    rotulo(pagina, "Hora Lanç.", 440, 48);
    DBEditHoraLanc = dbEdit(pagina, &DsNF, "DBEditHoraLanc", "nfhlan", 440, 64, 80);
    DBEditHoraLanc->SetReadOnly(true);
    rotulo(pagina, "Modelo", 528, 48);
    ComboModelo = new TComboBox(pagina);
    ComboModelo->SetName(QStringLiteral("ComboModelo"));
    ComboModelo->SetItems({QStringLiteral("55 - NFe"), QStringLiteral("01 - Formulário")});
    ComboModelo->SetItemIndex(0);
    ComboModelo->SetBounds(528, 64, 140, 22);
    DBRGTipoFrete = new TDBRadioGroup(pagina, QStringLiteral("Tipo de Frete"));
    DBRGTipoFrete->SetName(QStringLiteral("DBRGTipoFrete"));
    DBRGTipoFrete->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB")});
    DBRGTipoFrete->SetValues({QStringLiteral("C"), QStringLiteral("F")});
    DBRGTipoFrete->SetColumns(2);
    DBRGTipoFrete->SetDataSource(&DsNF);
    DBRGTipoFrete->SetDataField(QStringLiteral("nftf"));
    DBRGTipoFrete->SetHint(QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    DBRGTipoFrete->SetReadOnly(true);
    DBRGTipoFrete->SetBounds(676, 44, 170, 48);
    MemoObs = new TDBMemo(pagina);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetDataSource(&DsNF);
    MemoObs->SetDataField(QStringLiteral("nfobs"));
    MemoObs->SetBounds(8, 96, 838, 60);

    auto *imposto = new TGroupBox(pagina, QStringLiteral("Cálculo do Imposto"));
    imposto->SetBounds(8, 162, 838, 150);
    const struct {
        const char *titulo, *campo;
    } totais[] = {{"B.Calc. ICMS", "nfbcicms"},       {"Valor do ICMS", "nfvicms"},
                  {"Valor do Frete", "nfvf"},         {"Valor do Seguro", "nfvs"},
                  {"Outras Despesas", "nfvodesp"},    {"Valor Total do IPI", "nfvipi"},
                  {"B.Calc ICMS Subst.", "nfbcicmssub"}, {"Valor do ICMS Subst.", "nfvicmssub"},
                  {"Valor dos Produtos", "nfvp"},     {"Desconto", "nfvodesc"},
                  {"Isento", "nfvisento"},            {"Outros", "nfvoutros"},
                  {"Valor Total da Nota :", "nfvc"}};
    int i = 0;
    for (const auto &t : totais) {
        const int x = 8 + (i % 7) * 118, y = 18 + (i / 7) * 44;
        rotulo(imposto, t.titulo, x, y);
        const QByteArray nome = "DBEdit_" + QByteArray(t.campo);
        dbEdit(imposto, &DsNF, nome.constData(), t.campo, x, y + 16, 110);
        ++i;
    }
}

void TFormNFPedCompra::QueryNFNewRecord(TDataSet *ds)
{
    const QDateTime agora = DataHoraServidor();
    ds->FieldByName(QStringLiteral("nfempparcod"))->SetAsInteger(CodigoEmpresa);
    ds->FieldByName(QStringLiteral("nffunparcod"))->SetValue(FuncionarioUsuario());
    ds->FieldByName(QStringLiteral("nfdlan"))->SetValue(agora);
    ds->FieldByName(QStringLiteral("nfhlan"))->SetAsTime(agora.time());
    ds->FieldByName(QStringLiteral("nftf"))->SetAsString(QStringLiteral("C"));
    ds->FieldByName(QStringLiteral("nf_p_form"))->SetAsString(QStringLiteral("N"));
    for (const char *c : {"nfdemi", "nfdsai"})
        ds->FieldByName(QString::fromLatin1(c))->SetEditMask(QStringLiteral("99/99/9999;1;_"));
}

void TFormNFPedCompra::DsNFStateChange()
{
    const bool editando = QueryNF.State() == dsInsert || QueryNF.State() == dsEdit;
    HabilitaBotoes(&DsNF, this, m_incluir, m_excluir, m_alterar);
    tbCalcular->SetEnabled(editando);
    tbCapturarXML->SetEnabled(editando);
    ComboModelo->SetEnabled(editando);
    // A state change leaves saving off until the calculation has run.
    tbGravar->SetEnabled(editando && !tbCalcular->Enabled());
    DBGridItensPedido->SetReadOnly(QueryNF.State() != dsInsert);
    MemoObs->SetReadOnly(!editando);
    GroupLotes->SetEnabled(QueryNFI.Active() && QueryNFI.RecordCount() > 0);
}

void TFormNFPedCompra::tbNovoClick()
{
    QStringList linha;
    if (!kv::EscolheLinhaBusca(SqlBuscaPedido(), linha) || linha.size() < 2)
        return;
    EscolhePedido(StrToInt(linha[0]), StrToInt(linha[1]));
}

bool TFormNFPedCompra::EscolhePedido(int pedido, int empresaPedido)
{
    abreDoPedido(pedido, empresaPedido);
    abreDaNota(0, QString(), 0, 0);
    Lotes = {};
    EditPed->SetText(QString::number(pedido));
    QueryNF.Insert();
    CarregaPedido();
    return QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger() > 0;
}

void TFormNFPedCompra::CarregaPedido()
{
    auto q = AbreConsulta(QStringLiteral(
                              "select pccod,pcopnfcod,opnfdes,pcforparcod,pctipofrete,parcnpjcpf,pardes from pc join par "
                              "on parcod = pcforparcod join opnf on opnfcod = pcopnfcod where pccod =:0 and pcempparcod =:1"),
                          QVariantList{EditPed->Text().toInt(), CodigoEmpresa});
    if (q->Eof())
        return;
    QueryNF.FieldByName(QStringLiteral("nfparcod"))->SetValue(q->FieldByName(QStringLiteral("pcforparcod"))->Value());
    QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->SetValue(q->FieldByName(QStringLiteral("pcopnfcod"))->Value());
    if (!q->FieldByName(QStringLiteral("pctipofrete"))->IsNull())
        QueryNF.FieldByName(QStringLiteral("nftf"))->SetValue(q->FieldByName(QStringLiteral("pctipofrete"))->Value());
    EditOperacaoDes->SetText(q->FieldByName(QStringLiteral("opnfdes"))->AsString());
    EditCNPJ->SetText(q->FieldByName(QStringLiteral("parcnpjcpf"))->AsString());
    EditForDes->SetText(q->FieldByName(QStringLiteral("pardes"))->AsString());
    AplicaOperacao();
}

void TFormNFPedCompra::AplicaOperacao()
{
    CarregaOperacao(QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->AsInteger(), m_operacao);
    if (QueryNF.State() == dsInsert && QueryNFPg.Active())
        while (!QueryNFPg.IsEmpty())
            QueryNFPg.Delete();
    const bool numerada = m_operacao.tipoOperacao != QLatin1String("AJ") && m_operacao.tipoOperacao != QLatin1String("PA");
    cor(DBEditNumero, numerada);
    cor(DBEditSerie, numerada);
}

void TFormNFPedCompra::CalculaDiasAtraso()
{
    TField *emi = QueryNF.FieldByName(QStringLiteral("nfdemi"));
    TField *lan = QueryNF.FieldByName(QStringLiteral("nfdlan"));
    TField *par = QueryNF.FieldByName(QStringLiteral("nfparcod"));
    if (RetornaValor(QStringLiteral("Select confprorrogauto from conf where confempparcod=:0"), CodigoEmpresa).toString()
            == QLatin1String("S")
        && !emi->IsNull() && !lan->IsNull() && !par->IsNull()) {
        const int prazo =
            RetornaValor(QStringLiteral("Select forpze from forn where forparcod = :0"), par->AsInteger()).toInt();
        QueryNF.FieldByName(QStringLiteral("nfqtdediasp"))
            ->SetAsInteger(kv::DiasAtraso(emi->AsDate(), lan->AsDateTime().date(), prazo));
    }
    if (QueryNF.FieldByName(QStringLiteral("nfdsai"))->IsNull() && !emi->IsNull())
        QueryNF.FieldByName(QStringLiteral("nfdsai"))->SetValue(emi->Value());
}

void TFormNFPedCompra::DBEditEmissaoExit()
{
    if (QueryNF.State() != dsInsert)
        return;
    const QDate emissao = QueryNF.FieldByName(QStringLiteral("nfdemi"))->AsDate();
    const QStringList erros = kv::ConfereDatasCabecalho(
        emissao, QDate(), QueryNF.FieldByName(QStringLiteral("nfdlan"))->AsDateTime().date());
    if (!erros.isEmpty()) {
        Mensagem(erros.first(), 4);
        DBEditEmissao->SetFocus();
        return;
    }
    CalculaDiasAtraso();
}

void TFormNFPedCompra::DBEditSaidaExit()
{
    if (QueryNF.State() != dsInsert)
        return;
    const QDate emissao = QueryNF.FieldByName(QStringLiteral("nfdemi"))->AsDate();
    const QDate saida = QueryNF.FieldByName(QStringLiteral("nfdsai"))->AsDate();
    if (!emissao.isValid() || !saida.isValid())
        return;
    // The emission's own check belongs to its field.
    const QStringList erros = kv::ConfereDatasCabecalho(
        QDate(), saida, QueryNF.FieldByName(QStringLiteral("nfdlan"))->AsDateTime().date());
    QStringList todos = kv::ConfereDatasCabecalho(emissao, saida, QDate());
    todos += erros;
    for (const QString &e : todos)
        Mensagem(e, 4);
    if (!todos.isEmpty())
        DBEditSaida->SetFocus();
}

bool TFormNFPedCompra::VerificaNotaCadastrada()
{
    if (QueryNF.State() != dsInsert)
        return false;
    TField *numero = QueryNF.FieldByName(QStringLiteral("nfnum"));
    TField *serie = QueryNF.FieldByName(QStringLiteral("nfserie"));
    TField *parceiro = QueryNF.FieldByName(QStringLiteral("nfparcod"));
    if (numero->IsNull() || serie->AsString().trimmed().isEmpty() || parceiro->IsNull())
        return false;
    if (!kv::NotaCadastrada(CodigoEmpresa, parceiro->AsInteger(), numero->AsInteger(), serie->AsString().trimmed()))
        return false;
    Mensagem(QStringLiteral("Nota Fiscal já cadastrada."), 8);
    return true;
}

void TFormNFPedCompra::tbBuscarClick()
{
    QStringList linha;
    if (!kv::EscolheLinhaBuscaParametros(kv::SqlBuscaEntradaPedido(), {CodigoEmpresa}, linha) || linha.size() < 4)
        return;
    AbreEntrada(StrToInt(linha[0]), linha[1], StrToInt(linha[2]), StrToInt(linha[3]));
}

void TFormNFPedCompra::abreDoPedido(int pedido, int empresaPedido)
{
    QueryPC.Close();
    QueryPC.Params[0].SetAsInteger(pedido);
    QueryPC.Params[1].SetAsInteger(empresaPedido);
    QueryPC.Open();
    // The lines are those of the current company.
    QueryPCI.Close();
    QueryPCI.Params[0].SetAsInteger(pedido);
    QueryPCI.Params[1].SetAsInteger(CodigoEmpresa);
    QueryPCI.Open();
}

void TFormNFPedCompra::abreDaNota(int numero, const QString &serie, int parceiro, int empresa)
{
    for (TQuery *q : {&QueryNF, &QueryNFI, &QueryNFPg}) {
        q->Close();
        q->Params[0].SetAsInteger(numero);
        q->Params[1].SetAsString(serie);
        q->Params[2].SetAsInteger(parceiro);
        q->Params[3].SetAsInteger(empresa);
        q->Open();
    }
}

void TFormNFPedCompra::AbreEntrada(int numero, const QString &serie, int parceiro, int empresa)
{
    abreDaNota(numero, serie, parceiro, empresa);
    Lotes = {};
    const int pedido = RetornaValor(QStringLiteral("select nfippcod from nfi where nfinfnum =:0 and nfinfserie =:1 and "
                                                   "nfinfparcod = :2 and nfinfempparcod =:3"),
                                    QVariantList{numero, serie, parceiro, empresa})
                           .toInt();
    EditPed->SetText(pedido > 0 ? QString::number(pedido) : QString());
    abreDoPedido(pedido, CodigoEmpresa);
    const QVariant des = RetornaValor(
        QStringLiteral("select (select parcnpjcpf from par where parcod=nfparcod),(select pardes from par where "
                       "parcod=nfparcod),(select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                       "varchar(254)) from opnf where opnfcod=nfopnfcod) from nf where nfnum = :0 and nfserie = :1 "
                       "and nfparcod = :2 and nfempparcod = :3"),
        QVariantList{numero, serie, parceiro, empresa});
    const QVariantList v = des.toList();
    if (v.size() == 3) {
        EditCNPJ->SetText(v[0].toString());
        EditForDes->SetText(v[1].toString());
        EditOperacaoDes->SetText(v[2].toString());
    }
    AplicaOperacao();
    DsNFStateChange();
}

std::vector<QVariantMap> TFormNFPedCompra::Linhas(TDataSet &ds)
{
    std::vector<QVariantMap> r;
    if (!ds.Active())
        return r;
    ds.First();
    while (!ds.Eof()) {
        QVariantMap m;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            TField *f = ds.Fields()[i];
            m.insert(f->FieldName().toLower(), f->IsNull() ? QVariant() : f->Value());
        }
        r.push_back(m);
        ds.Next();
    }
    return r;
}

void TFormNFPedCompra::CalculaNota()
{
    tbCalcular->SetEnabled(false);
    const int pedido = EditPed->Text().toInt();
    if (pedido > 0) {
        if (QueryPCI.State() == dsEdit)
            QueryPCI.Post();
        const kv::ItensDoPedido itens = kv::GeraItensDoPedido(
            Linhas(QueryPCI), pedido, CodigoEmpresa, QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger());
        if (!itens.erro.isEmpty()) {
            Mensagem(itens.erro, 4);
            tbCalcular->SetEnabled(true);
            return;
        }
        if (!itens.nenhum) {
            ProgressBar1->setRange(0, int(itens.itens.size()));
            ProgressBar1->setVisible(true);
            // Items of an earlier calculation are discarded.
            while (!QueryNFI.IsEmpty())
                QueryNFI.Delete();
            for (const QVariantMap &item : itens.itens) {
                QueryNFI.Append();
                for (auto it = item.cbegin(); it != item.cend(); ++it)
                    if (TField *f = QueryNFI.FindField(it.key()))
                        f->SetValue(it.value());
                QueryNFI.Post();
            }
            const QVariantMap totais = kv::TotalizaNota(Linhas(QueryNFI)).colunas();
            for (auto it = totais.cbegin(); it != totais.cend(); ++it)
                QueryNF.FieldByName(it.key())->SetValue(it.value());
        }
        std::vector<kv::ParcelaPlano> plano;
        auto q = AbreConsulta(QStringLiteral("select pcpgcod, pcpgvalor, pcpgdvenc, pcpgtccod, pcpgpz, pcpgperc from pcpg "
                                             "where pcpgpccod =:0 and pcpgpcempparcod =:1 order by pcpgcod"),
                              QVariantList{pedido, CodigoEmpresa});
        for (; !q->Eof(); q->Next())
            plano.push_back({q->Fields()[0]->AsInteger(), q->Fields()[1]->AsDecimal(), q->Fields()[2]->AsDate(),
                             q->Fields()[3]->AsInteger(), q->Fields()[4]->AsInteger(), q->Fields()[5]->AsDecimal()});
        const kv::Decimal contabil = QueryPC.Active() && !QueryPC.IsEmpty()
                                         ? QueryPC.FieldByName(QStringLiteral("pcvt_prcontabil"))->AsDecimal()
                                         : kv::Decimal();
        const kv::ParcelasDoPedido parcelas = kv::GeraParcelasDoPedido(
            plano, QueryNF.FieldByName(QStringLiteral("nfvc"))->AsDecimal(), contabil, pedido);
        ProgressBar1->setVisible(false);
        if (!parcelas.erro.isEmpty()) {
            Mensagem(parcelas.erro, 4);
            tbCalcular->SetEnabled(true);
            return;
        }
        if (parcelas.parcelas) {
            while (!QueryNFPg.IsEmpty())
                QueryNFPg.Delete();
            for (const kv::ParcelaNota &p : *parcelas.parcelas) {
                QueryNFPg.Append();
                QueryNFPg.FieldByName(QStringLiteral("nfpgnfempparcod"))->SetAsInteger(CodigoEmpresa);
                QueryNFPg.FieldByName(QStringLiteral("nfpgnfparcod"))
                    ->SetValue(QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value());
                QueryNFPg.FieldByName(QStringLiteral("nfpgcod"))->SetAsInteger(p.cod);
                QueryNFPg.FieldByName(QStringLiteral("nfpgv"))->SetAsDecimal(p.valor);
                QueryNFPg.FieldByName(QStringLiteral("nfpgdvenc"))->SetAsDate(p.vencimento);
                QueryNFPg.FieldByName(QStringLiteral("nfpgtccod"))->SetAsInteger(p.cobranca);
                QueryNFPg.Post();
            }
        }
    }
    tbGravar->SetEnabled(true);
    GroupLotes->SetEnabled(QueryNFI.Active() && QueryNFI.RecordCount() > 0);
}

void TFormNFPedCompra::habilitaDadosLote(bool editando)
{
    DateValidade->SetEnabled(editando);
    for (TEdit *e : {EditDadosNumero, EditClassificacao}) {
        e->SetReadOnly(!editando);
        e->SetColor(editando ? clWhite : clInfoBk);
    }
    bbLoteGravar->SetEnabled(editando);
    bbLoteCancelar->SetEnabled(editando);
    // Only new lots are edited; this screen keeps them registered at once.
    bbLoteEditar->SetEnabled(false);
}

void TFormNFPedCompra::EditLoteQtdeEnter()
{
    if (!QueryNFI.Active() || QueryNFI.IsEmpty())
        return;
    const QString numero = EditLoteNumero->Text().trimmed().toUpper();
    const QString erro = kv::ConfereUsoLote(numero, EditLoteQtde->Text());
    if (!erro.isEmpty()) {
        Mensagem(erro, 8);
        (numero.isEmpty() ? EditLoteNumero : EditLoteQtde)->SetFocus();
        return;
    }
    const int produto = QueryNFI.FieldByName(QStringLiteral("nfipprocod"))->AsInteger();
    const int empresa = QueryNFI.FieldByName(QStringLiteral("nfinfempparcod"))->AsInteger();
    std::optional<kv::LoteEntrada> guardado;
    auto q = AbreConsulta(QStringLiteral("select ltid,ltnumero,ltclassificacao,ltvalidade from lote where ltnumero =:0 "
                                         "and ltprocod =:1 and ltempparcod =:2 order by ltid"),
                          QVariantList{numero, produto, empresa});
    if (!q->Eof() && q->Fields()[0]->AsInteger() > 0)
        guardado = kv::LoteEntrada{q->Fields()[0]->AsInteger(), numero, produto, empresa, q->Fields()[2]->AsString(),
                                   q->Fields()[3]->AsDate()};
    if (const kv::LoteEntrada *lote = Lotes.Localiza(numero, produto, empresa, guardado)) {
        Lotes.GravaUso(*lote, produto, QueryNFI.FieldByName(QStringLiteral("nfipuvessegcod"))->AsInteger(),
                       QueryNFI.FieldByName(QStringLiteral("nfipuvemult"))->AsInteger(), EditLoteQtde->Text().toInt());
        EditLoteNumero->SetText(QString());
        EditLoteQtde->SetText(QString());
        EditLoteNumero->SetFocus();
        return;
    }
    // A new lot: its data are completed and recorded with "Gravar".
    m_loteNovo = kv::LoteEntrada{0, numero, produto, empresa, QString(), DataHoraServidor().date()};
    EditDadosNumero->SetText(numero);
    EditClassificacao->SetText(QString());
    DateValidade->SetDate(m_loteNovo->validade);
    habilitaDadosLote(true);
    EditDadosNumero->SetFocus();
}

void TFormNFPedCompra::bbLoteGravarClick()
{
    if (EditDadosNumero->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Preencha o campo número."), 4);
        return;
    }
    if (!m_loteNovo)
        return;
    m_loteNovo->numero = EditDadosNumero->Text().trimmed().toUpper();
    m_loteNovo->classificacao = EditClassificacao->Text();
    m_loteNovo->validade = DateValidade->Date();
    m_loteNovo->empresa = CodigoEmpresa;
    Lotes.Registra(*m_loteNovo);
    m_loteNovo.reset();
    habilitaDadosLote(false);
    // The use is recorded as if Enter had been pressed in "Qtde".
    EditLoteNumero->SetText(Lotes.Lotes.back().numero);
    EditLoteQtdeEnter();
}

void TFormNFPedCompra::tbGravarClick()
{
    // The save of this entry comes with its own routine.
    Mensagem(QStringLiteral("A gravação da entrada por pedido de compra ainda não está disponível nesta versão."), 4);
}
