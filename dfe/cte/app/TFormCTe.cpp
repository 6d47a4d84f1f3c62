// The window controls name their notify event as the fiscal component does;
// this file reaches the transmission screen only through its own header and
// is compiled on its own.
#include "dfe/cte/app/TFormCTe.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TPainelGRID.h"
#include "core/TParcelamentoPlano.h"
#include "core/ValidarCampo.h"
#include "dfe/cte/app/RegrasCTe.h"
#include "dfe/cte/app/TDMCTe.h"
#include "dfe/cte/app/TFormCTeIncluirNF.h"
#include "dfe/cte/app/TFormCTeSefaz.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QRegularExpressionValidator>

namespace {

// Appended to both operation lookup statements, so each must end in a where clause. It keeps only
// operations of type 'CT', situation 'A' and nature 'S'.
const QString kCondicoesOperacao = QStringLiteral("      and opnftopnfcod = 'CT' ") + QStringLiteral("      and opnfsit = 'A' ")
                                   + QStringLiteral("      and opnfnat='S' ");

// Shows the library's own message for its exceptions, and the UTF-8 text of what() for any other.
QString textoFalha(const std::exception &e)
{
    const auto *k = dynamic_cast<const kv::BaseException *>(&e);
    return k ? k->message() : QString::fromUtf8(e.what());
}

// The reference form of the data module's field lookup, used on the screen's own queries.
TField *campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QLatin1String(nome));
}

} // namespace

// The screen's global pointer. The destructor clears it only when it still points at the instance
// being destroyed.
TFormCTe *FormCTe = nullptr;

TFormCTe::TFormCTe(QWidget *parent)
    : TFormCRUDDataSet(parent)
{
    SetName(QStringLiteral("FormCTe"));
    SetCaption(QStringLiteral("Conhecimento de Transporte"));
    resize(900, 620);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbBuscar, "tbBuscar"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               56, 36);
    tbCTE = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbCTE->SetName(QStringLiteral("tbCTE"));
    tbCTE->SetCaption(QStringLiteral("CT-e"));

    // The linked invoices. The list is cached and has no update object, so appending and removing
    // rows here changes only the screen. The save takes the codes from these rows through
    // NotasListadas.
    QueryNF.SetName(QStringLiteral("QueryNF"));
    QueryNF.SetDatabase(vuzov);
    QueryNF.SetCachedUpdates(true);
    QueryNF.SQL.SetText(QStringLiteral("select  nfcod,nfnum,nfserie,nfdtemi,nfparcod,pardes,nfempparcod,nfvl\n"
                                       ",nfe_infprot_nprot,nfechave\nfrom nf\njoin par on parcod = nfparcod\n"
                                       "join nfe on nfenfcod = nfcod\njoin opnf on opnfcod = nfopnfcod\n"
                                       "and opnfnat = 'S'\nand nftipoemissao = 'P'\nwhere   nfctecod = :0 and\n"
                                       "(not nfctecod is null) and\n(nfctecod > 0)"));
    DsNF.SetDataSet(&QueryNF);

    // Owned by the form through its QObject parent, so it is destroyed with the form.
    m_dm = new TDMCTe(this);
    TDataSource *fonte = &m_dm->DsCTe;

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetBounds(4, 44, 892, 570);
    TabCadastro = new TTabSheet(PageControl1, QStringLiteral("Cadastro"));
    TabPagamento = new TTabSheet(PageControl1, QStringLiteral("Condições de Pagamento"));
    TabInformacoes = new TTabSheet(PageControl1, QStringLiteral("Informações CT-e"));

    auto rotulo = [](QWidget *pai, const QString &t, int x, int y) {
        (new TLabel(pai, t))->SetBounds(x, y, 140, 16);
    };
    // Places the caption 18 pixels above the bound edit and returns the edit, so callers can keep
    // it.
    auto dbedit = [&](QWidget *pai, TDataSource *ds, const char *nome, const char *coluna, const char *texto, int x,
                      int y, int largura, bool leitura) {
        rotulo(pai, QString::fromUtf8(texto), x, y - 18);
        auto *e = new TDBEdit(pai);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, y, largura, 22);
        e->SetDataSource(ds);
        e->SetDataField(QString::fromLatin1(coluna));
        e->SetReadOnly(leitura);
        return e;
    };
    auto descricao = [](QWidget *pai, const char *nome, int x, int y, int largura) {
        auto *e = new TEdit(pai);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, y, largura, 22);
        e->SetReadOnly(true);
        return e;
    };
    auto botao = [](QWidget *pai, const char *nome, int x, int y) {
        auto *b = new TButton(pai, QStringLiteral("..."));
        b->SetName(QString::fromLatin1(nome));
        b->SetBounds(x, y, 24, 22);
        return b;
    };

    QWidget *cad = TabCadastro;
    dbedit(cad, fonte, "DBEditNum", "ctenum", "Número", 8, 30, 80, true);
    dbedit(cad, fonte, "DBEditSerie", "cteserie", "Série", 94, 30, 50, true);
    dbedit(cad, fonte, "DBEditSta", "ctesta", "Status", 150, 30, 50, true);
    dbedit(cad, fonte, "DBEditDtEmi", "ctedtemi", "Dt. Emissão", 206, 30, 100, false);
    dbedit(cad, fonte, "DBEditDtSai", "ctedtsai", "Dt. Saída", 312, 30, 100, false);
    rotulo(cad, QStringLiteral("Hora Saída"), 418, 12);
    // Not bound to a field. Its text goes into ctehrsai only on save, and is shown again when the
    // record changes.
    EditHoraSaida = descricao(cad, "EditHoraSaida", 418, 30, 60);
    EditHoraSaida->SetReadOnly(false);
    EditHoraSaida->setInputMask(QStringLiteral("99:99;_"));

    DBEditCli = dbedit(cad, fonte, "DBEditCli", "ctedestparcod", "Cliente", 8, 74, 70, false);
    bbCli = botao(cad, "bbCli", 80, 74);
    EditCliDes = descricao(cad, "EditCliDes", 106, 74, 330);
    DBEditOpNF = dbedit(cad, fonte, "DBEditOpNF", "cteopnfcod", "Operação", 8, 118, 70, false);
    bbOpNF = botao(cad, "bbOpNF", 80, 118);
    EditOpNFDes = descricao(cad, "EditOpNFDes", 106, 118, 290);
    EditOpNFSta = descricao(cad, "EditOpNFSta", 400, 118, 36);
    rotulo(cad, QStringLiteral("Resp. Seguro"), 450, 56);
    // Not bound. Its position is stored as the integer cterespseguro, so the order of the items is
    // the stored code.
    cbRespSeguro = new TComboBox(cad);
    cbRespSeguro->SetName(QStringLiteral("cbRespSeguro"));
    cbRespSeguro->SetBounds(450, 74, 160, 22);
    cbRespSeguro->SetItems({QStringLiteral("Remetente"), QStringLiteral("Expedidor"), QStringLiteral("Recebedor"),
                            QStringLiteral("Destinatario"), QStringLiteral("Emitente"),
                            QStringLiteral("Tomador do Servico")});
    DBEditSeg = dbedit(cad, fonte, "DBEditSeg", "ctesegparcod", "Seguradora", 450, 118, 70, false);
    bbSeg = botao(cad, "bbSeg", 522, 118);
    EditSegDes = descricao(cad, "EditSegDes", 548, 118, 300);
    rotulo(cad, QStringLiteral("Observação"), 8, 146);
    // Not bound. Its text is copied into cteobs on save.
    MemoObs = new TMemo(cad);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 164, 840, 50);

    bbIncluirNotas = new TBitBtn(cad, QStringLiteral("Adicionar Notas"));
    bbIncluirNotas->SetName(QStringLiteral("bbIncluirNotas"));
    bbIncluirNotas->SetBounds(8, 222, 130, 26);
    DBGridNotas = new TDBGrid(cad);
    DBGridNotas->SetName(QStringLiteral("DBGridNotas"));
    DBGridNotas->SetBounds(8, 252, 840, 150);
    DBGridNotas->SetDataSource(&DsNF);
    const struct {
        const char *campo, *titulo;
    } colunasNF[] = {{"nfcod", "Código"},   {"nfnum", "Número"},        {"nfserie", "Série"},
                     {"nfparcod", "Parceiro"}, {"pardes", ""},           {"nfdtemi", "Dt. Emissão"},
                     {"nfvl", "Valor"},     {"nfe_infprot_nprot", "Protocolo"}, {"nfechave", "Chave NFe"}};
    for (const auto &c : colunasNF)
        DBGridNotas->AddColumn(QString::fromLatin1(c.campo))->Title()->SetCaption(QString::fromUtf8(c.titulo));

    DBEdit5 = dbedit(cad, fonte, "DBEdit5", "ctevl", "Valor do Serviço", 8, 430, 100, false);
    // Numbers only, whatever the workstation's language: the keypad's point
    // arrives as the decimal comma, which a validator of the system's number
    // format held for unfinished, so the value typed never reached the CT-e.
    DBEdit5->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,12}([,.][0-9]{0,2})?")), DBEdit5));
    // Read-only. The invoice value comes from the listed invoices, the ICMS fields from
    // CalcularICMS, and CST and CFOP from the operation's tax group.
    dbedit(cad, fonte, "DBEditVlMerc", "ctevlmerc", "Valor Mercadorias", 114, 430, 100, true);
    dbedit(cad, fonte, "DBEditBC", "ctebcicms", "Base ICMS", 220, 430, 90, true);
    dbedit(cad, fonte, "DBEditRed", "ctepercredbcicms", "% Base", 316, 430, 60, true);
    dbedit(cad, fonte, "DBEditAliq", "ctealiqicms", "Alíquota", 382, 430, 60, true);
    dbedit(cad, fonte, "DBEditICMS", "ctevlicms", "Valor ICMS", 448, 430, 90, true);
    dbedit(cad, fonte, "DBEditCST", "ctecstcod", "CST", 544, 430, 50, true);
    dbedit(cad, fonte, "DBEditCFOP", "ctecfopcod", "CFOP", 600, 430, 60, true);

    QWidget *pg = TabPagamento;
    DBEditTC = dbedit(pg, fonte, "DBEditTC", "ctetccod", "Cobrança", 8, 30, 60, false);
    bbTC = botao(pg, "bbTC", 70, 30);
    EditTCDes = descricao(pg, "EditTCDes", 96, 30, 220);
    DBEditPlpg = dbedit(pg, fonte, "DBEditPlpg", "cteplpgcod", "Plano de Pagamento", 330, 30, 60, false);
    bbPlpg = botao(pg, "bbPlpg", 392, 30);
    EditPlpgDes = descricao(pg, "EditPlpgDes", 418, 30, 220);
    DBGridCP = new TDBGrid(pg);
    DBGridCP->SetName(QStringLiteral("DBGridCP"));
    DBGridCP->SetBounds(8, 64, 640, 300);
    DBGridCP->SetDataSource(&m_dm->DsCTePlpg);
    const struct {
        const char *campo, *titulo;
    } colunasCP[] = {{"cteplpgparc", "Parc."}, {"cteplpgtccod", "Cobr."}, {"cteplpgv", "Valor"},
                     {"cteplpgdtvenc", "Vencimento"}};
    for (const auto &c : colunasCP)
        DBGridCP->AddColumn(QString::fromLatin1(c.campo))->Title()->SetCaption(QString::fromUtf8(c.titulo));

    // The manual instalment fields. The panel created in FormCreate binds them to the instalment
    // columns.
    EditCTePlpgCod = descricao(pg, "EditCTePlpgCod", 660, 84, 60);
    EditTCCod = descricao(pg, "EditTCCod", 660, 128, 50);
    bbTCParc = botao(pg, "bbTCParc", 712, 128);
    EditTCDesParc = descricao(pg, "EditTCDesParc", 738, 128, 130);
    EditCTePlpgV = descricao(pg, "EditCTePlpgV", 660, 172, 100);
    EditCTePlpgDVenc = new TMaskEdit(pg);
    EditCTePlpgDVenc->SetName(QStringLiteral("EditCTePlpgDVenc"));
    EditCTePlpgDVenc->SetBounds(660, 216, 100, 22);
    EditCTePlpgDVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    rotulo(pg, QStringLiteral("Lancamento Manual"), 660, 48);
    rotulo(pg, QStringLiteral("Parcela"), 660, 66);
    rotulo(pg, QStringLiteral("Cobrança"), 660, 110);
    rotulo(pg, QStringLiteral("Valor"), 660, 154);
    rotulo(pg, QStringLiteral("Vencimento"), 660, 198);
    for (TEdit *e : {EditCTePlpgCod, EditTCCod, EditCTePlpgV})
        e->SetReadOnly(false);

    QWidget *inf = TabInformacoes;
    const struct {
        const char *nome, *coluna, *texto;
    } info[] = {{"DBEditChave", "ctexml_xml_id", "Chave"},
                {"DBEditProt", "ctexml_infprot_nprot", "Nº Protocolo"},
                {"DBEditRecbto", "ctexml_infprot_dhrecbto", "Dt. Recebimento"},
                {"DBEditMsg", "ctexml_infprot_msg", "Mensagem"},
                {"DBEditAmb", "ctexml_infprot_tpamb", "Tipo Ambiente"},
                {"DBEditVerAplic", "ctexml_infprot_veraplic", "Versão Aplic."},
                {"DBEditDigVal", "ctexml_infprot_digval", "Dig. Value"},
                {"DBEditCStat", "ctexml_infprot_cstat", "Cod. Status"}};
    // Each key-row field goes 44 pixels below the one before.
    int y = 30;
    for (const auto &c : info) {
        dbedit(inf, &m_dm->DsCTeXML, c.nome, c.coluna, c.texto, 8, y, 400, true);
        y += 44;
    }

    // The operation and the customer go through the screen's own statements.
    // The screen's buttons run the lookup themselves, after their own checks.
    bbOpNF->OnClick = [this](TObject *s) { bbOpNFClick(s); };
    bbPlpg->OnClick = [this](TObject *s) { bbPlpgClick(s); };
    // Kept so bbOpNFClick can run it after checking the customer. The company code is written into
    // both statements, and the search filters the composed description with like.
    m_lookupOp = new TCriadorLookup(
        DBEditOpNF, {EditOpNFDes, EditOpNFSta}, bbOpNF,
        ProvedorSQL(QStringLiteral("select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) "
                                       "as Descrição,opnfsta as Status from opnf      join eol on eolopnfcod = opnfcod "
                                       "and eolempparcod = ")
                            + QString::number(CodigoEmpresa) + QStringLiteral(" where opnfcod=:0 ")
                            + kCondicoesOperacao,
                        QStringLiteral("select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                                       "varchar(254)) as Descrição,opnfsta as Status from opnf      join eol on "
                                       "eolopnfcod = opnfcod and eolempparcod = ")
                            + QString::number(CodigoEmpresa)
                            + QStringLiteral(" where Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                                             "varchar(254)) like :0 ")
                            + kCondicoesOperacao + QStringLiteral("order by Descrição")));
    // Only active partners that are customers. The search matches the code as text.
    new TCriadorLookup(DBEditCli, {EditCliDes}, bbCli,
                       ProvedorSQL(QStringLiteral("select pardes as Razao, parFan as Fantasia from par      join "
                                                      "cli on cliparcod = parcod where parcod=:0       and parsit = "
                                                      "'A' "),
                                       QStringLiteral("select parcod as Codigo,pardes as Razao, parFan as Fantasia "
                                                      "from par      join cli on cliparcod = parcod where "
                                                      "cast(parcod as varchar(254)) like :0       and parsit = 'A' "
                                                      "order by pardes")));
    new TCriadorLookup(DBEditSeg, {EditSegDes}, bbSeg,
                       TCriadorSQL(QStringLiteral("par"), QStringLiteral("parcod"), QStringLiteral("pardes as Descricao"))
                           .Provedor());
    // Kept so bbPlpgClick can run it after checking the collection type.
    m_lookupPlpg = new TCriadorLookup(DBEditPlpg, {EditPlpgDes}, bbPlpg,
                       TCriadorSQL(QStringLiteral("plpg"), QStringLiteral("plpgcod"),
                                   QStringLiteral("plpgdes as Descricao, plpgcondicao as Condicao"))
                           .Provedor());
    new TCriadorLookup(DBEditTC, {EditTCDes}, bbTC,
                       TCriadorSQL(QStringLiteral("tc"), QStringLiteral("tccod"), QStringLiteral("tcdes as Descricao"))
                           .Provedor());

    // The collection type of a manually typed instalment, with its own description field.
    new TCriadorLookup(EditTCCod, {EditTCDesParc}, bbTCParc,
                       TCriadorSQL(QStringLiteral("tc"), QStringLiteral("tccod"), QStringLiteral("tcdes as Descricao"))
                           .Provedor());

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbCTE->OnClick = [this](TObject *s) { tbCTEClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    bbIncluirNotas->OnClick = [this](TObject *s) { bbIncluirNotasClick(s); };
    DBGridNotas->OnDblClick = [this](TObject *s) { DBGridNotasDblClick(s); };
    DBEdit5->OnExit = [this](TObject *s) { DBEdit5Exit(s); };
}

TFormCTe::~TFormCTe()
{
    if (FormCTe == this)
        FormCTe = nullptr;
}

// The base CRUD screen drives the data module's CT-e source.
TDataSource *TFormCTe::CriarDataSource()
{
    return &m_dm->DsCTe;
}

void TFormCTe::FormCreate(TObject *Sender)
{
    TFormCRUDDataSet::FormCreate(Sender);
    PageControl1->SetActivePage(TabCadastro);
    // The panel over the instalments' fields, which stay across reopenings;
    // the grid's double-click is the screen's, set after the panel's.
    TQuery &p = m_dm->QCTePlpg;
    // Built here because the instalment fields are taken from the query, and they stay valid
    // across reopenings.
    m_painel = std::make_unique<TPainelGRID>(DBGridCP);
    m_painel->AdicionarCampo(campo(p, "cteplpgparc"), EditCTePlpgCod, TPainelCampo::Chave, 0);
    m_painel->AdicionarCampo(campo(p, "cteplpgtccod"), EditTCCod, 1, 0);
    m_painel->AdicionarCampo(campo(p, "cteplpgv"), EditCTePlpgV, 1, 0);
    m_painel->AdicionarCampo(campo(p, "cteplpgdtvenc"), EditCTePlpgDVenc, TPainelCampo::Gravar, 0);
    DBGridCP->OnDblClick = [this](TObject *s) { DBGridCPDblClick(s); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
    // Sets the controls for the starting state once, since no state change has fired yet.
    EstadoCRUD1aoMudarDeEstado(estadoAtual);
}

bool TFormCTe::Editando() const
{
    const TDataSetState s = m_dm->QCTe.State();
    return s == dsInsert || s == dsEdit;
}

QList<int> TFormCTe::NotasListadas() const
{
    QList<int> r;
    if (!QueryNF.Active())
        return r;
    auto &q = const_cast<TQuery &>(QueryNF);
    // Reads nfcod row by row through ValueAt, up to RecordCount. It includes the rows appended on
    // the screen and leaves out the ones removed there.
    for (int linha = 1; linha <= q.RecordCount(); ++linha)
        r << StrToInt(q.ValueAt(linha, q.FieldByName(QStringLiteral("nfcod"))).toString());
    return r;
}

void TFormCTe::AbrirNotas(int cte)
{
    QueryNF.Close();
    QueryNF.Params[0].SetAsInteger(cte);
    QueryNF.Open();
}

void TFormCTe::RecarregarOperacao()
{
    // Reset first, so no value of an earlier operation remains when the code is 0 or the CT-e is
    // closed.
    m_operacao = DadosOperacao{};
    const int op = m_dm->QCTe.Active() ? campo(m_dm->QCTe, "cteopnfcod")->AsInteger() : 0;
    if (op > 0)
        CarregaOperacao(op, m_operacao);
    // The payment conditions belong to operations that create receivables.
    TabPagamento->SetTabVisible(m_operacao.geraCPR);
}

void TFormCTe::EstadoCRUD1aoMudarDeRegistro(TDataSet *DataSet)
{
    // 0 when no CT-e is open, which leaves the names empty and reopens the invoice list on code 0.
    const int cte = DataSet && DataSet->Active() && !DataSet->IsEmpty() ? campo(*DataSet, "ctecod")->AsInteger() : 0;
    QVariantList nomes;
    if (cte > 0)
        nomes = RetornaValor(QStringLiteral("Select opnfdes,opnfsta,dest.pardes,tcdes,plpgdes,seg.pardes From cte      "
                                            "join opnf on cteopnfcod = opnfcod       left join par dest on dest.parcod "
                                            "= ctedestparcod      left join par seg on seg.parcod = ctesegparcod      "
                                            "left join tc on ctetccod = tccod      left join plpg on cteplpgcod = "
                                            "plpgcod where ctecod = :0"),
                             QVariantList{cte})
                    .toList();
    // QVariantList::value gives an empty QVariant past the end, so with no row every description
    // is cleared.
    EditOpNFDes->SetText(nomes.value(0).toString());
    EditOpNFSta->SetText(nomes.value(1).toString());
    EditCliDes->SetText(nomes.value(2).toString());
    EditTCDes->SetText(nomes.value(3).toString());
    EditPlpgDes->SetText(nomes.value(4).toString());
    EditSegDes->SetText(nomes.value(5).toString());
    if (cte > 0) {
        EditHoraSaida->SetText(campo(*DataSet, "ctehrsai")->AsDateTime().time().toString(QStringLiteral("HH:mm")));
        MemoObs->SetText(campo(*DataSet, "cteobs")->AsString());
        cbRespSeguro->SetItemIndex(campo(*DataSet, "cterespseguro")->AsInteger());
    } else {
        MemoObs->SetText(QString());
    }
    AbrirNotas(cte);
    RecarregarOperacao();
}

void TFormCTe::EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado)
{
    // Leaves while the data module does not exist yet, because every control below reads from it.
    if (!m_dm)
        return;
    TQuery &c = m_dm->QCTe;
    const bool temCTe = c.Active() && !c.IsEmpty() && campo(c, "ctecod")->AsInteger() > 0;
    const bool consulta = Estado == tetConsulta;
    tbCTE->SetEnabled(consulta && temCTe);
    // Changing is offered only in consultation, for an entered CT-e whose key row has no
    // authorisation protocol.
    tbAlterar->SetEnabled(consulta && temCTe && campo(c, "ctesta")->AsString() == QLatin1String("AA")
                          && !m_dm->EnviadoReceita());
    const bool editando = Editando();
    for (QWidget *w : std::initializer_list<QWidget *>{EditHoraSaida, bbPlpg, bbTC, bbIncluirNotas})
        w->setEnabled(editando);
    DBGridNotas->SetReadOnly(!editando);
    // Customer and operation are fixed once invoices are linked.
    const bool livre = editando && (!QueryNF.Active() || QueryNF.IsEmpty());
    for (TButton *b : {bbOpNF, bbCli, bbSeg})
        b->SetEnabled(livre);
    DBEditOpNF->SetReadOnly(!livre);
    DBEditCli->SetReadOnly(!livre);
    MemoObs->SetReadOnly(!livre);
    // Instalment editing needs an entered CT-e as well as editing. For bbPlpg and bbTC, this
    // second setting is the one that stays.
    const bool parcelas = editando && campo(c, "ctesta")->AsString() == QLatin1String("AA");
    for (TButton *b : {bbPlpg, bbTC})
        b->SetEnabled(parcelas);
    for (QWidget *w : std::initializer_list<QWidget *>{EditCTePlpgCod, EditTCCod, bbTCParc, EditCTePlpgV,
                                                        EditCTePlpgDVenc})
        w->setEnabled(parcelas);
    DBEditPlpg->SetReadOnly(!parcelas);
    DBEditTC->SetReadOnly(!parcelas);
}

void TFormCTe::tbNovoClick(TObject *)
{
    // Novo inserts the row and so runs the new-record defaults. The company is written afterwards,
    // into that row.
    Controle()->Novo();
    campo(m_dm->QCTe, "cteempparcod")->SetAsInteger(CodigoEmpresa);
    PageControl1->SetActivePage(TabCadastro);
    cbRespSeguro->SetItemIndex(0);
    DBEditCli->setFocus();
}

void TFormCTe::tbAlterarClick(TObject *)
{
    Controle()->Alterar();
}

// Lists this company's CT-es except cancelled ones ('EX'). The search matches the code as text,
// and the first column of the chosen line is the code to open.
void TFormCTe::tbBuscarClick(TObject *)
{
    QStringList linha;
    if (!kv::EscolheLinhaBusca(QStringLiteral("select ctecod,ctenum,cteserie,ctesta,ctevl        ,cteopnfcod as "
                                              "Codigo_operacao       ,opnfdes as Descricao_Operacao from cte      "
                                              "left join opnf on cteopnfcod = opnfcod where ctesta <> 'EX'       and "
                                              "cteempparcod = ")
                                   + QString::number(CodigoEmpresa)
                                   + QStringLiteral("      and cast(ctecod as varchar(20)) like :0 order by ctecod "),
                               linha)
        || linha.isEmpty())
        return;
    m_dm->Abrir(StrToInt(linha.first()));
}

void TFormCTe::tbCTEClick(TObject *)
{
    // The transmission screen is modal and gets only the code. The buttons are then set again for
    // consultation.
    TFormCTeSefaz tela;
    tela.CodigoCTe = campo(m_dm->QCTe, "ctecod")->AsInteger();
    tela.ShowModal();
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

bool TFormCTe::CarregarTributacao()
{
    try {
        RecarregarOperacao();
        // The tax group depends on whether the company and the customer's delivery address are in
        // one state, so the customer must be set.
        const auto t = regrascte::CarregarTributacao(campo(m_dm->QCTe, "cteopnfcod")->AsInteger(), CodigoEmpresa,
                                                     campo(m_dm->QCTe, "ctedestparcod")->AsInteger());
        regrascte::AplicarTributacao(*m_dm, t);
        return true;
    } catch (const std::exception &e) {
        Mensagem(textoFalha(e), 4);
        // On a refusal the operation and its descriptions are cleared, so the CT-e is not left
        // with an operation whose tax data was never applied.
        campo(m_dm->QCTe, "cteopnfcod")->Clear();
        EditOpNFDes->SetText(QString());
        EditOpNFSta->SetText(QString());
        return false;
    }
}

void TFormCTe::bbOpNFClick(TObject *Sender)
{
    // Checked before the lookup, because the tax group cannot be chosen without the customer's
    // state.
    if (campo(m_dm->QCTe, "ctedestparcod")->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Selecione o Cliente"), 4);
        campo(m_dm->QCTe, "cteopnfcod")->Clear();
        DBEditCli->setFocus();
        return;
    }
    // The tax data loads only when the lookup ran and left an operation code above 0.
    if (m_lookupOp->ExecutarLookup(Sender) && campo(m_dm->QCTe, "cteopnfcod")->AsInteger() > 0)
        CarregarTributacao();
}

void TFormCTe::CalcularICMS()
{
    regrascte::CalcularICMS(*m_dm);
}

void TFormCTe::DBEdit5Exit(TObject *)
{
    // Only while editing, because the calculation writes into the CT-e.
    if (Editando())
        CalcularICMS();
}

void TFormCTe::GerarParcelas()
{
    TQuery &p = m_dm->QCTePlpg;
    const kv::Decimal valor = campo(m_dm->QCTe, "ctevl")->AsDecimal();
    // Leaves an existing instalment list alone, and does nothing when the value is 0 or negative.
    if ((p.Active() && !p.IsEmpty()) || !(valor > kv::Decimal()))
        return;
    try {
        // The plan splits the value into instalments with their due dates. Each row takes its
        // number, the CT-e's collection type, its value, and its due date at midnight.
        TParcelamentoPlano plano(campo(m_dm->QCTe, "cteplpgcod")->AsInteger(), valor);
        const int cobranca = campo(m_dm->QCTe, "ctetccod")->AsInteger();
        for (const TParcela &x : plano.Parcelas) {
            p.Append();
            campo(p, "cteplpgparc")->SetAsInteger(x.Numero);
            campo(p, "cteplpgtccod")->SetAsInteger(cobranca);
            campo(p, "cteplpgv")->SetAsDecimal(x.Valor);
            campo(p, "cteplpgdtvenc")->SetAsDateTime(QDateTime(x.Vencimento.date(), QTime()));
            p.Post();
        }
    } catch (...) {
        // On any failure the rows appended so far are dropped with the dataset's other pending
        // changes, and the failure is raised again.
        p.CancelUpdates();
        throw;
    }
}

void TFormCTe::bbPlpgClick(TObject *Sender)
{
    // The collection type is required first, because each generated instalment copies it.
    if (campo(m_dm->QCTe, "ctetccod")->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Selecione a Cobrança"), 4);
        DBEditTC->setFocus();
        return;
    }
    if (m_lookupPlpg->ExecutarLookup(Sender) && campo(m_dm->QCTe, "cteplpgcod")->AsInteger() > 0)
        GerarParcelas();
}

void TFormCTe::IncluirNotas(TQuery &marcadas)
{
    std::vector<regrascte::NotaCTe> notas;
    // The codes already listed, which IncluirNota compares against. Their values stay empty
    // because they are not added again.
    for (int linha = 1; linha <= QueryNF.RecordCount(); ++linha)
        notas.push_back({StrToInt(QueryNF.ValueAt(linha, QueryNF.FieldByName(QStringLiteral("nfcod"))).toString()), {}});
    kv::Decimal mercadorias = campo(m_dm->QCTe, "ctevlmerc")->AsDecimal();
    for (marcadas.First(); !marcadas.Eof(); marcadas.Next()) {
        // Only the rows marked "X" in the picker are taken.
        if (campo(marcadas, "check")->AsString() != QLatin1String("X"))
            continue;
        const regrascte::NotaCTe nota{campo(marcadas, "nfcod")->AsInteger(), campo(marcadas, "nfvl")->AsDecimal()};
        if (!regrascte::IncluirNota(notas, nota))
            continue;
        QueryNF.Append();
        for (const char *c : {"nfcod", "nfnum", "nfserie", "nfdtemi", "nfparcod", "pardes", "nfempparcod", "nfvl",
                              "nfe_infprot_nprot", "nfechave"})
            campo(QueryNF, c)->SetValue(campo(marcadas, c)->Value());
        QueryNF.Post();
        // Only invoices actually added count. For example, from 100.00, marking a new 30.00
        // invoice and one already listed gives 130.00.
        mercadorias = mercadorias + nota.valor;
    }
    campo(m_dm->QCTe, "ctevlmerc")->SetAsDecimal(mercadorias);
    // Recalculated because the value is kept. Setting the state again locks the customer and
    // operation now that invoices are listed.
    CalcularICMS();
    EstadoCRUD1aoMudarDeEstado(estadoAtual);
}

void TFormCTe::bbIncluirNotasClick(TObject *)
{
    if (campo(m_dm->QCTe, "cteopnfcod")->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Selecione a Operação"), 4);
        DBEditOpNF->setFocus();
        return;
    }
    if (campo(m_dm->QCTe, "ctedestparcod")->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Selecione o Cliente"), 4);
        DBEditCli->setFocus();
        return;
    }
    TFormCTeIncluirNF tela;
    // The picker gets the operation's status, the customer and the codes already listed, so it can
    // filter its list.
    tela.StatusOperacao = EditOpNFSta->Text();
    tela.Cliente = campo(m_dm->QCTe, "ctedestparcod")->AsInteger();
    tela.NotasLigadas = NotasListadas();
    tela.ShowModal();
    if (tela.Incluido)
        IncluirNotas(tela.QueryNFIncluir);
}

void TFormCTe::DBGridNotasDblClick(TObject *)
{
    if (!Editando() || !QueryNF.Active() || QueryNF.IsEmpty())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja remover a nota: ") + campo(QueryNF, "nfnum")->AsString()
                     + u'?',
                 16)
        != 6)
        return;
    // Removing an invoice of 30.00 from 130.00 leaves 100.00. Afterwards the ICMS and the locks on
    // customer and operation are worked out again.
    const kv::Decimal valor = campo(QueryNF, "nfvl")->AsDecimal();
    campo(m_dm->QCTe, "ctevlmerc")->SetAsDecimal(campo(m_dm->QCTe, "ctevlmerc")->AsDecimal() - valor);
    QueryNF.Delete();
    CalcularICMS();
    EstadoCRUD1aoMudarDeEstado(estadoAtual);
}

// The checks before the save; the refusal's text, empty when all pass.
QString TFormCTe::Gravar()
{
    TQuery &c = m_dm->QCTe;
    // With no item chosen the index is -1, which is stored as 0, the first item.
    campo(c, "cterespseguro")->SetAsInteger(std::max(0, cbRespSeguro->ItemIndex()));
    // Recalculated here so the ICMS follows the value even when the value field was never left.
    CalcularICMS();
    if (!(campo(c, "ctevl")->AsDecimal() > kv::Decimal()))
        return QStringLiteral("O campo: Valor do Serviço deve ser maior que zero");
    if (!QueryNF.Active() || QueryNF.IsEmpty())
        return QStringLiteral("Informe as notas relacionadas ao CT-e");
    // Only operations that create receivables need instalments. A missing list is generated from
    // the collection type and the plan, and then the sum is checked. For example, a value of
    // 100.00 against 33.33 three times gives 99.99 and is refused.
    if (m_operacao.geraCPR) {
        TQuery &p = m_dm->QCTePlpg;
        if (!p.Active() || p.IsEmpty()) {
            if (campo(c, "ctetccod")->AsInteger() <= 0)
                return QStringLiteral("Preencha a Cobrança");
            if (campo(c, "cteplpgcod")->AsInteger() <= 0)
                return QStringLiteral("Preencha o Plano de Pagamento");
            GerarParcelas();
        }
        std::vector<kv::Decimal> valores;
        for (p.First(); !p.Eof(); p.Next())
            valores.push_back(campo(p, "cteplpgv")->AsDecimal());
        if (const auto recusa = regrascte::ConferirParcelas(valores, campo(c, "ctevl")->AsDecimal()))
            return *recusa;
    }
    return {};
}

void TFormCTe::tbGravarClick(TObject *)
{
    if (!Editando())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar Conhecimento de Transporte?"), 16) != 6)
        return;
    try {
        // The focused code field is checked as if left.
        ReforcaFoco(this);
        // Reloaded so the receivables rule follows the operation code as it stands now.
        RecarregarOperacao();
        const QString recusa = Gravar();
        if (!recusa.isEmpty()) {
            Mensagem(recusa, 4);
            return;
        }
        Aguarde(2);
        TQuery &c = m_dm->QCTe;
        campo(c, "cteobs")->SetAsString(MemoObs->Text());
        // A blank or impossible time, such as "__:__" or "25:00", fails to parse and leaves
        // ctehrsai as it was.
        const QTime hora = QTime::fromString(EditHoraSaida->Text(), QStringLiteral("HH:mm"));
        if (hora.isValid())
            campo(c, "ctehrsai")->SetAsDateTime(QDateTime(campo(c, "ctedtsai")->AsDateTime().date(), hora));
        regrascte::GravarCTe(*m_dm, NotasListadas(), m_operacao.geraCPR);
        // Reopened on the code drawn at the post, so the screen shows the stored row and its
        // children.
        m_dm->Abrir(campo(c, "ctecod")->AsInteger());
        FechaAguarde();
    } catch (const TExcecaoDataSet &e) {
        FechaAguarde();
        // The save may have posted the CT-e before failing. Going back to Edit lets the user
        // correct the pending values and save again.
        if (m_dm->QCTe.State() == dsBrowse && m_dm->QCTe.UpdatesPending())
            m_dm->QCTe.Edit();
        TratarExcecaoDataSet(e, PageControl1);
    } catch (const std::exception &e) {
        // The typed values stay pending: the user corrects and saves again.
        FechaAguarde();
        Mensagem(textoFalha(e), 4);
        if (m_dm->QCTe.State() == dsBrowse && m_dm->QCTe.UpdatesPending())
            m_dm->QCTe.Edit();
    }
}

void TFormCTe::DBGridCPDblClick(TObject *)
{
    // Only while editing with instalments listed. The row is loaded into the manual fields.
    if (Editando() && m_dm->QCTePlpg.Active() && !m_dm->QCTePlpg.IsEmpty())
        m_painel->CarregarLinha();
}

void TFormCTe::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Enter in the due date belongs to the panel, which stores the row.
    if (EditCTePlpgDVenc->hasFocus())
        return;
    // Keys in any other field go through the base form's handling.
    TFormBase::FormKeyPress(Sender, Key);
}
