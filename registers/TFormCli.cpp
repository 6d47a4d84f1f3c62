#include "registers/TFormCli.h"

#include "core/CamposCodigo.h"
#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TPainelGRID.h"
#include "core/TRelatorioJasper.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ConsultaEndereco.h"
#include "registers/RotinasCadastros.h"
#include "registers/TFormConsultaCNPJReceita2.h"
#include "registers/TDMPar.h"
#include "shell/DatasetsCompartilhados.h"
#include "shell/InformacoesGerais.h"

#include <QPointer>
#include <QVariantList>

TFormCli *FormCli = nullptr;

namespace tformcli {

const QString kBloqueioNovo = QStringLiteral("CLIENTE NAO ANALISADO PELO CREDITO");

struct Obrigatorio {
    const char *coluna;
    const char *rotulo;
};

constexpr Obrigatorio kObrigatoriosPar[] = {
    {"pardes", "Razão / Nome"}, {"parcnpjcpf", "C.N.P.J./C.P.F."}, {"parierg", "I.E./R.G."},
    {"parfan", "Nome Fantasia"}, {"parrua", "Endereço"},           {"parbai", "Bairro"},
    {"parmuncod", "Município"}, {"parcep", "CEP"},                 {"parfone", "Fone"},
    {"pardddfone", "DDD"},      {"parpaiscod", "País"},
};

constexpr Obrigatorio kObrigatoriosCli[] = {
    {"clista", "Status"},
    {"cliruaent", "Endereço de Entrega - Rua"},
    {"clibaient", "Bairro de Entrega"},
    {"climuncodent", "Município de Entrega"},
    {"cliruacob", "Endereço de Cobrança - Rua "},
    {"clibaicob", "Bairro de Cobrança"},
    {"clicontcob", "Contato Cobrança"},
    {"climuncodcob", "Município de Cobrança"},
    {"clibloq", "Bloqueio"},
    {"cliracod", "Ramo de Atividade"},
    {"cliloccod", "Localidade"},
    {"cli_ie_ent", "Inscr. Estatudal - End. de Entrega"},
};

// The tab of a customer field: delivery and billing 1, portfolio 3,
// management 4, the rest 0.
int abaDoCampo(const QString &nome)
{
    static const QStringList enderecos{
        "cliruaent", "clinroent", "clibaient", "climuncodent", "clicepent", "clifoneent", "clifaxent",
        "clicontent", "clirefent", "cli_ie_ent", "clilatitude", "clilongitude", "cliruacob", "clinrocob",
        "clibaicob", "climuncodcob", "clicepcob", "clifonecob", "clifaxcob", "clicontcob", "clirefcob",
        "cliemailcob", "clihoraent", "clientsab"};
    static const QStringList carteira{"cliloccod", "clilpcod"};
    static const QStringList gerenciais{"cli_plano_pagamento", "cli_perc_bon_troca_pv", "clidiavenc"};
    if (enderecos.contains(nome))
        return 1;
    if (carteira.contains(nome))
        return 3;
    if (gerenciais.contains(nome))
        return 4;
    return 0;
}

bool vazio(const TField *f)
{
    return f->IsNull() || f->AsString().trimmed().isEmpty();
}

template <size_t N>
void exigeCampos(TDataSet *ds, const Obrigatorio (&campos)[N])
{
    for (const Obrigatorio &o : campos) {
        TField *f = ds->FieldByName(QString::fromLatin1(o.coluna));
        const QString rotulo = QString::fromUtf8(o.rotulo);
        if (vazio(f))
            throw TExcecaoDataSet(QStringLiteral("É obrigatório o preenchimento do campo \"") + rotulo
                                      + QStringLiteral("\""),
                                  f, true);
    }
}

bool emEdicao(const TDataSet *ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

TEdit *texto(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setGeometry(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    return e;
}

TRadioGroup *escolha(QWidget *pai, const char *nome, const QString &titulo, const QStringList &itens, int x, int y)
{
    auto *g = new TRadioGroup(pai, titulo);
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->setGeometry(x, y, 120 * int(itens.size()), 44);
    return g;
}

QString nomeParceiro(int codigo)
{
    return RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), codigo).toString();
}

// The columns the choice "Repetir Endereço Comercial" stores, by item.
const char *const kCopia[] = {nullptr, "E", "C", "T"};

} // namespace tformcli

using namespace tformcli;

TFormCli::TFormCli(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCli"));
    SetCaption(QStringLiteral("Cadastro de Clientes"));
    SetKeyPreview(true);
    resize(900, 620);

    PanelTitulo = new TPanel(this, QStringLiteral("CADASTRO DE CLIENTES [v26.08.17.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(30);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}},
                               53, 36);
    tbFicha = new TToolButton(ToolBar1, QStringLiteral("tbFicha"), QStringLiteral("Ficha"),
                              QStringLiteral("Ficha do cliente"), 8);
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *cabecalho = new TPanel(this);
    cabecalho->SetName(QStringLiteral("PanelCabecalho"));
    cabecalho->SetAlign(alTop);
    cabecalho->SetHeight(60);
    PanelCodigo = new TPanel(cabecalho);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->setGeometry(700, 8, 180, 40);
    DBEditParDes = kv::EditDoCampo(cabecalho, &DsPar, "DBEditParDes", "pardes", 8, 8, 400);
    DBEditParFan = kv::EditDoCampo(cabecalho, &DsPar, "DBEditParFan", "parfan", 8, 34, 400);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    const char *const titulos[] = {"Cliente", "Endereços", "Outros Endereços", "Dados da Carteira",
                                   "Dados Gerenciais", "Sócios", "Referências", "Consulta"};
    for (int i = 0; i < 8; ++i) {
        Abas[i] = new TTabSheet(PageControl1, QString::fromUtf8(titulos[i]));
        Abas[i]->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
    }

    QWidget *cliente = Abas[0];
    DBEditParCNPJCPF = kv::EditDoCampo(cliente, &DsPar, "DBEditParCNPJCPF", "parcnpjcpf", 8, 8, 160);
    DBEditParIERG = kv::EditDoCampo(cliente, &DsPar, "DBEditParIERG", "parierg", 180, 8, 160);
    DBEditParRua = kv::EditDoCampo(cliente, &DsPar, "DBEditParRua", "parrua", 8, 40, 400);
    DBEditParBai = kv::EditDoCampo(cliente, &DsPar, "DBEditParBai", "parbai", 420, 40, 240);
    DBEditParMunCod = kv::EditDoCampo(cliente, &DsPar, "DBEditParMunCod", "parmuncod", 8, 72, 80);
    EditMunDes = texto(cliente, "EditMunDes", 92, 72, 260, true);
    EditMunUF = texto(cliente, "EditMunUF", 356, 72, 40, true);
    DBEditParCep = kv::EditDoCampo(cliente, &DsPar, "DBEditParCep", "parcep", 420, 72, 100);
    bbConsultar = new TBitBtn(cliente);
    bbConsultar->SetName(QStringLiteral("bbConsultar"));
    bbConsultar->SetCaption(QStringLiteral("Consultar"));
    bbConsultar->setGeometry(346, 8, 70, 24);
    DBRGStatus = escolha(cliente, "DBRGStatus", QStringLiteral("Status"),
                         {QStringLiteral("Matriz"), QStringLiteral("Filial")}, 8, 104);
    DBEditCliParCodM = kv::EditDoCampo(cliente, &DsCli, "DBEditCliParCodM", "cliparcodm", 260, 114, 80);
    EditMatrizDes = texto(cliente, "EditMatrizDes", 344, 114, 300, true);
    CliRGSituacao = escolha(cliente, "CliRGSituacao", QStringLiteral("Situação"),
                            {QStringLiteral("Ativo"), QStringLiteral("Inativo")}, 8, 152);
    EditObs = texto(cliente, "EditObs", 8, 204, 640, false);

    QWidget *enderecos = Abas[1];
    DBEditCliCepEnt = kv::EditDoCampo(enderecos, &DsCli, "DBEditCliCepEnt", "clicepent", 640, 8, 100);
    DBEditCliCepCob = kv::EditDoCampo(enderecos, &DsCli, "DBEditCliCepCob", "clicepcob", 640, 40, 100);
    EditMunDesEnt = texto(enderecos, "EditMunDesEnt", 8, 8, 260, true);
    EditMunUFEnt = texto(enderecos, "EditMunUFEnt", 272, 8, 40, true);
    EditRefEnt = texto(enderecos, "EditRefEnt", 320, 8, 300, false);
    EditMunDesCob = texto(enderecos, "EditMunDesCob", 8, 40, 260, true);
    EditMunUFCob = texto(enderecos, "EditMunUFCob", 272, 40, 40, true);
    EditRefCob = texto(enderecos, "EditRefCob", 320, 40, 300, false);
    RGRepetirEndereco = escolha(enderecos, "RGRepetirEndereco", QStringLiteral("Repetir Endereço Comercial"),
                                {QStringLiteral("Não Repetir"), QStringLiteral("Entrega"), QStringLiteral("Cobrança"),
                                 QStringLiteral("Entrega e Cobrança")},
                                8, 72);
    EditBloqObs = texto(Abas[4], "EditBloqObs", 8, 8, 640, true);

    QWidget *outros = Abas[2];
    EditEndSeq = texto(outros, "EditEndSeq", 8, 8, 50, false);
    EditEndTipo = texto(outros, "EditEndTipo", 62, 8, 30, false);
    EditEndRua = texto(outros, "EditEndRua", 96, 8, 300, false);
    EditEndNro = texto(outros, "EditEndNro", 400, 8, 60, false);
    EditEndBai = texto(outros, "EditEndBai", 464, 8, 200, false);
    EditEndInstituicao = texto(outros, "EditEndInstituicao", 8, 36, 300, false);
    EditEndLocCod = texto(outros, "EditEndLocCod", 312, 36, 60, false);
    EditEndLocDes = texto(outros, "EditEndLocDes", 376, 36, 200, true);
    EditEndMunCod = texto(outros, "EditEndMunCod", 8, 64, 80, false);
    EditEndMunDes = texto(outros, "EditEndMunDes", 92, 64, 200, true);
    EditEndMunUF = texto(outros, "EditEndMunUF", 296, 64, 40, true);
    EditEndCep = texto(outros, "EditEndCep", 340, 64, 90, false);
    EditEndFone = texto(outros, "EditEndFone", 434, 64, 120, false);
    EditEndInvestidor = texto(outros, "EditEndInvestidor", 558, 64, 200, false);
    DBGridCliEnd = new TDBGrid(outros);
    DBGridCliEnd->SetName(QStringLiteral("DBGridCliEnd"));
    DBGridCliEnd->setGeometry(8, 96, 860, 300);
    DBGridCliEnd->SetReadOnly(true);

    auto prepara = [](TQuery &q, TUpdateSQL &us, TDataSource &ds, const char *nome, const QString &sql) {
        q.SetName(QString::fromLatin1(nome));
        q.SetDatabase(vuzov);
        q.SQL.SetText(sql);
        q.Params[0].SetAsInteger(0);
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&us);
        ds.SetDataSet(&q);
        ds.AutoEdit = false;
    };
    prepara(QueryPar, USPar, DsPar, "QueryPar", QStringLiteral("select * from par where parcod = :0"));
    USPar.DeleteSQL.SetText(QStringLiteral("delete from par where parcod = :OLD_parcod"));
    prepara(QueryCli, UsCli, DsCli, "QueryCli", QStringLiteral("select * from cli where cliparcod = :0"));
    UsCli.DeleteSQL.SetText(QStringLiteral("delete from cli where cliparcod = :OLD_cliparcod"));

    prepara(QueryCliEnd, UsCliEnd, DsCliEnd, "QueryCliEnd",
            QStringLiteral("select cliend.*,mundes,munufsigla,locdes from cliend join mun on cliendmuncod = muncod"
                           " join loc on cliendloccod = loccod where cliendcliparcod = :0 order by cliendseq"));
    // The key is the database's: the insert does not name it.
    UsCliEnd.InsertSQL.SetText(QStringLiteral(
        "insert into cliend (cliendcliparcod, cliendseq, cliendtipo, cliendrua, cliendnro, cliendbai, cliendmuncod,"
        " cliendloccod, cliendcep, cliendfone, cliendinstituicao, cliendinvestidor) values (:cliendcliparcod,"
        " :cliendseq, :cliendtipo, :cliendrua, :cliendnro, :cliendbai, :cliendmuncod, :cliendloccod, :cliendcep,"
        " :cliendfone, :cliendinstituicao, :cliendinvestidor)"));
    UsCliEnd.ModifySQL.SetText(QStringLiteral(
        "update cliend set cliendcliparcod = :cliendcliparcod, cliendseq = :cliendseq, cliendtipo = :cliendtipo,"
        " cliendrua = :cliendrua, cliendnro = :cliendnro, cliendbai = :cliendbai, cliendmuncod = :cliendmuncod,"
        " cliendloccod = :cliendloccod, cliendcep = :cliendcep, cliendfone = :cliendfone,"
        " cliendinstituicao = :cliendinstituicao, cliendinvestidor = :cliendinvestidor"
        " where cliendcod = :OLD_cliendcod"));
    UsCliEnd.DeleteSQL.SetText(QStringLiteral("delete from cliend where cliendcod = :OLD_cliendcod"));
    DBGridCliEnd->SetDataSource(&DsCliEnd);

    QueryPar.AfterOpen = [this](TDataSet *ds) {
        for (const Obrigatorio &o : kObrigatoriosPar)
            ds->FieldByName(QString::fromLatin1(o.coluna))->SetDisplayLabel(QString::fromUtf8(o.rotulo));
        ds->FieldByName(QStringLiteral("parcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        ds->FieldByName(QStringLiteral("parcnpjcpf"))->OnChange = [this](TField *f) {
            const QString valor = f->AsString();
            if (!valor.isEmpty() && valor != QLatin1String("*"))
                ValidaDocumentoCadastro(&DsPar, &QueryCli);
        };
    };
    QueryCli.AfterOpen = [](TDataSet *ds) {
        for (TField *f : ds->Fields())
            f->SetTag(abaDoCampo(f->FieldName()));
        for (const Obrigatorio &o : kObrigatoriosCli)
            ds->FieldByName(QString::fromLatin1(o.coluna))->SetDisplayLabel(QString::fromUtf8(o.rotulo));
    };
    QueryPar.OnNewRecord = [this](TDataSet *d) { QueryParNewRecord(d); };
    QueryPar.BeforePost = [this](TDataSet *d) { QueryParBeforePost(d); };
    QueryPar.AfterScroll = [this](TDataSet *d) { QueryParAfterScroll(d); };
    QueryPar.BeforeDelete = [](TDataSet *) {
        throw Exception(QStringLiteral("Exclusão Rejeitada. Não é possível excluir um parceiro!"));
    };
    // The customer row follows the partner row.
    QueryPar.AfterInsert = [this](TDataSet *) { QueryCli.Insert(); };
    QueryPar.AfterEdit = [this](TDataSet *) {
        if (QueryCli.Active() && !emEdicao(&QueryCli))
            QueryCli.Edit();
    };
    QueryPar.AfterCancel = [this](TDataSet *) {
        if (emEdicao(&QueryCli))
            QueryCli.Cancel();
    };
    QueryCli.OnNewRecord = [this](TDataSet *d) { QueryCliNewRecord(d); };
    QueryCli.BeforePost = [this](TDataSet *d) { QueryCliBeforePost(d); };
    QueryCli.AfterScroll = [this](TDataSet *d) { QueryCliAfterScroll(d); };
    DsCli.OnStateChange = [this](TDataSource *s) { DsCliStateChange(s); };

    DBRGStatus->OnClick = [this](TObject *) {
        if (!emEdicao(&QueryCli))
            return;
        const bool filial = DBRGStatus->ItemIndex() == 1;
        if (filial && QueryCli.State() == dsEdit
            && ExisteRegistro(QStringLiteral("select cliparcodm from cli where clista = 'F' and cliparcodm=:0"),
                              codigoCliente())) {
            Mensagem(QStringLiteral("Este cliente não pode ser filial, pois é matriz de outro cliente."), 8);
            DBRGStatus->SetItemIndex(0);
            return;
        }
        QueryCli.FieldByName(QStringLiteral("clista"))->SetAsString(filial ? QStringLiteral("F") : QStringLiteral("M"));
        DBEditCliParCodM->SetVisible(filial);
    };
    RGRepetirEndereco->OnClick = [this](TObject *) { RepetirEndereco(); };
    DBEditParCep->OnExit = [this](TObject *) { ConsultaCEP(0); };
    DBEditCliCepEnt->OnExit = [this](TObject *) { ConsultaCEP(1); };
    DBEditCliCepCob->OnExit = [this](TObject *) { ConsultaCEP(2); };
    bbConsultar->OnClick = [this](TObject *s) { bbConsultarClick(s); };
    for (TDBEdit *e : {DBEditParCNPJCPF, DBEditParIERG, DBEditParDes, DBEditParFan, DBEditParRua, DBEditParBai})
        e->OnExit = [this](TObject *s) { ConfereDocumentoInscricao(s); };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        if (k == VK_ESCAPE && emEdicao(&QueryPar)) {
            k = 0;
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
                Cancelar();
            return;
        }
        TFormBase::FormKeyDown(s, k, shift);
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbFicha->OnClick = [this](TObject *s) { tbFichaClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };

    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    AlteraDadoGerencial = kv::TemDireitoRotina(QStringLiteral("ALTERAR_DADO_GERENCIAL_CLIENTE"));

    kv::CadastroAberto aberto;
    aberto.cadastro = kv::CadastroParceiro::Cliente;
    aberto.form = this;
    aberto.papel = &DsCli;
    aberto.incluir = PodeIncluir;
    aberto.excluir = PodeExcluir;
    aberto.alterar = PodeAlterar;
    aberto.ItemStatus = [this] { return DBRGStatus->ItemIndex(); };
    aberto.ItemSituacao = [this] { return CliRGSituacao->ItemIndex(); };
    aberto.FocaMatriz = [this] {
        PageControl1->SetActivePageIndex(0);
        DBEditCliParCodM->setFocus();
    };
    kv::RegistraCadastroParceiro(aberto);

    QueryPar.Open();
    QueryCli.Open();
    QueryCliEnd.Open();

    PainelEnderecos = std::make_unique<TPainelGRID>(DBGridCliEnd);
    auto end = [this](const char *nome) { return QueryCliEnd.FieldByName(QString::fromLatin1(nome)); };
    PainelEnderecos->AdicionarCampo(end("cliendseq"), EditEndSeq, TPainelCampo::Chave, 0);
    const std::pair<const char *, TEdit *> valores[] = {
        {"cliendtipo", EditEndTipo},  {"cliendrua", EditEndRua},   {"cliendnro", EditEndNro},
        {"cliendbai", EditEndBai},    {"cliendinstituicao", EditEndInstituicao},
        {"cliendloccod", EditEndLocCod}, {"locdes", EditEndLocDes}, {"cliendmuncod", EditEndMunCod},
        {"mundes", EditEndMunDes},    {"munufsigla", EditEndMunUF}, {"cliendcep", EditEndCep},
        {"cliendfone", EditEndFone}};
    for (const auto &v : valores)
        PainelEnderecos->AdicionarCampo(end(v.first), v.second, 1, 0);
    PainelEnderecos->AdicionarCampo(end("cliendinvestidor"), EditEndInvestidor, TPainelCampo::Gravar, 0);
    end("cliendseq")->SetDisplayLabel(QStringLiteral("Sequencia"));
    PainelEnderecos->OnAntesGravar = [this, end] {
        const struct {
            TEdit *edit;
            const char *campo, *mensagem;
        } exigidos[] = {
            {EditEndSeq, "cliendseq", "Informe a Sequencia"}, {EditEndTipo, "cliendtipo", "Informe o Tipo"},
            {EditEndRua, "cliendrua", "Informe a Rua"},        {EditEndBai, "cliendbai", "Informe o Bairro"},
            {EditEndMunCod, "cliendmuncod", "Informe o Município"},
            {EditEndLocCod, "cliendloccod", "Informe a Localidade"}};
        for (const auto &e : exigidos)
            if (e.edit->Text().trimmed().isEmpty())
                throw TExcecaoDataSet(QString::fromUtf8(e.mensagem), end(e.campo), false);
    };
    EditEndCep->OnExit = [this](TObject *s) { EditEndCepExit(s); };
    DsCliStateChange(&DsCli);
}

TFormCli::~TFormCli()
{
    if (const kv::CadastroAberto *aberto = kv::CadastroParceiroAberto(kv::CadastroParceiro::Cliente);
        aberto && aberto->form == this)
        kv::RetiraCadastroParceiro(kv::CadastroParceiro::Cliente);
    if (FormCli == this)
        FormCli = nullptr;
}

void TFormCli::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    PageControl1->SetActivePageIndex(0);
    IniciaForm(this, &DsCli);
}

void TFormCli::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (emEdicao(&QueryPar)) {
        const int resposta = Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2);
        if (resposta == 2) {
            Action = caNone;
            return;
        }
        if (resposta == 6)
            tbGravarClick(tbGravar);
        if (emEdicao(&QueryPar))
            Cancelar();
    }
    // Whoever set it: a mark left by a workstation that stopped is freed by
    // the next one that closes the register on that customer.
    if (clienteCarregado())
        MarcaRegistroEmUso(false, QStringLiteral("cliente"), codigoCliente(), 0);
    m_marcado = 0;
    kv::RetiraCadastroParceiro(kv::CadastroParceiro::Cliente);
    TFormBase::FormClose(Sender, Action);
}

bool TFormCli::clienteCarregado() const
{
    return QueryCli.Active() && !QueryCli.IsEmpty() && codigoCliente() > 0;
}

int TFormCli::codigoCliente() const
{
    return QueryCli.FieldByName(QStringLiteral("cliparcod"))->AsInteger();
}

void TFormCli::liberaMarca()
{
    if (m_marcado > 0)
        MarcaRegistroEmUso(false, QStringLiteral("cliente"), m_marcado, 0);
    m_marcado = 0;
}

void TFormCli::DsCliStateChange(TDataSource *Sender)
{
    const bool editando = emEdicao(&QueryCli);
    kv::HabilitaBarraPadrao(this, editando, clienteCarregado(), PodeIncluir, PodeAlterar, PodeExcluir);
    for (TWinControl *c : std::initializer_list<TWinControl *>{DBRGStatus, CliRGSituacao, RGRepetirEndereco, bbConsultar})
        c->SetEnabled(editando);
    tbFicha->SetEnabled(!editando);
    // A valid stored number is not changed while altering; a new customer's,
    // or an invalid one, can be typed.
    if (QueryPar.Active()) {
        TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
        const bool travado = QueryCli.State() == dsEdit && ValidaDocumento(documento->AsString(), QStringLiteral("A"));
        documento->SetReadOnly(travado);
        DBEditParCNPJCPF->SetReadOnly(travado);
    }
    (void)Sender;
}

void TFormCli::tbNovoClick(TObject *)
{
    RGRepetirEndereco->SetItemIndex(0);
    CliRGSituacao->SetItemIndex(0);
    DBRGStatus->SetItemIndex(0);
    for (TEdit *e : {EditRefEnt, EditRefCob, EditObs, EditBloqObs, EditMunDes, EditMunUF, EditMunDesEnt,
                     EditMunUFEnt, EditMunDesCob, EditMunUFCob, EditMatrizDes})
        e->Clear();
    for (QString &lido : m_lidos)
        lido.clear();
    QueryPar.Insert();
    PageControl1->SetActivePageIndex(0);
}

void TFormCli::QueryParNewRecord(TDataSet *DataSet)
{
    TField *documento = DataSet->FieldByName(QStringLiteral("parcnpjcpf"));
    LimpaCodigo(documento);
    DataSet->FieldByName(QStringLiteral("parcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("parsit"))->SetAsString(QStringLiteral("A"));
    documento->SetEditMask(QString());
}

void TFormCli::QueryCliNewRecord(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    f("cliparcod")->SetValue(QueryPar.FieldByName(QStringLiteral("parcod"))->Value());
    f("clista")->SetAsString(QStringLiteral("M"));
    f("clibloq")->SetAsString(QStringLiteral("S"));
    f("clibloqauto")->SetAsString(QStringLiteral("S"));
    f("clibloqd")->SetAsDateTime(DataHoraServidor());
    f("clilim")->SetAsInteger(0);
    f("clientsab")->SetAsString(QStringLiteral("N"));
    f("clipz")->SetAsInteger(15);
    f("cli_simplesnacional")->SetAsString(QStringLiteral("N"));
    f("cliimprimeparcelasdanfe")->SetAsString(QStringLiteral("S"));
    f("cliimprimedatahorasaidadanfe")->SetAsString(QStringLiteral("S"));
    f("cli_usa_multa_remessa")->SetAsString(QStringLiteral("S"));
}

void TFormCli::RepetirEndereco()
{
    if (!emEdicao(&QueryCli))
        return;
    const int item = RGRepetirEndereco->ItemIndex();
    if (item <= 0)
        return;
    auto par = [this](const char *c) { return QueryPar.FieldByName(QString::fromLatin1(c))->AsString(); };
    auto cli = [this](const char *c) { return QueryCli.FieldByName(QString::fromLatin1(c)); };
    // Street, district, CEP, municipality, phone, second phone, the
    // address's own column (delivery registration or billing e-mail) with
    // the partner column it takes, and number.
    struct Destino {
        const char *colunas[9];
        TEdit *descricao, *uf;
    };
    const Destino entrega{{"cliruaent", "clibaient", "clicepent", "climuncodent", "clifoneent", "clifaxent",
                           "cli_ie_ent", "parierg", "clinroent"},
                          EditMunDesEnt,
                          EditMunUFEnt};
    const Destino cobranca{{"cliruacob", "clibaicob", "clicepcob", "climuncodcob", "clifonecob", "clifaxcob",
                            "cliemailcob", "paremail", "clinrocob"},
                           EditMunDesCob,
                           EditMunUFCob};
    auto copia = [&](const Destino &d) {
        cli(d.colunas[0])->SetAsString(par("parrua"));
        cli(d.colunas[1])->SetAsString(par("parbai"));
        cli(d.colunas[2])->SetAsString(par("parcep"));
        cli(d.colunas[3])->SetValue(QueryPar.FieldByName(QStringLiteral("parmuncod"))->Value());
        cli(d.colunas[4])->SetAsString(par("pardddfone") + par("parfone"));
        cli(d.colunas[5])->SetAsString(par("pardddfax") + par("parfax"));
        cli(d.colunas[6])->SetAsString(par(d.colunas[7]));
        cli(d.colunas[8])->SetAsString(par("parnro"));
        d.descricao->SetText(EditMunDes->Text());
        d.uf->SetText(EditMunUF->Text());
    };
    if (item == 1 || item == 3)
        copia(entrega);
    if (item == 2 || item == 3)
        copia(cobranca);
}

void TFormCli::QueryParBeforePost(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    // A new customer whose first write was refused is posted again in edit
    // state, but it is still new for every step below.
    const bool inserindo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    const bool clienteNovo = QueryCli.State() == dsInsert || QueryCli.UpdateStatus() == usInserted;
    const int codigo = f("parcod")->AsInteger();

    RepetirEndereco();

    TField *documento = f("parcnpjcpf");
    if (inserindo && documento->AsString() != QLatin1String("*")) {
        const QString limpo = SoAlfanumericos(documento->AsString());
        if (limpo != documento->AsString())
            documento->SetAsString(limpo);
    }

    const bool cpfRepetido =
        RetornaValor(QStringLiteral("select conf_permite_cpf_repetido from conf where confempparcod =:0"),
                     CodigoEmpresa)
            .toString()
        == QLatin1String("S");
    if (cpfRepetido) {
        TField *ieEntrega = QueryCli.FieldByName(QStringLiteral("cli_ie_ent"));
        ValidarCampo::NaoVazio(ieEntrega, QStringLiteral("Preencha a Inscrição Estadual de Entrega."));
        if (ExisteRegistro(QStringLiteral("select parcod from par join cli on cliparcod = parcod where parcnpjcpf =:0"
                                          " and cli_ie_ent = :1 and parcod <> :2"),
                           QVariantList{documento->AsString(), ieEntrega->AsString(), codigo}))
            throw TExcecaoDataSet(QStringLiteral("Já existe um cliente com mesmo CNPJ/CPF e mesma Inscrição Estadual"
                                                 " de Entrega Informada."),
                                  ieEntrega, true);
        ValidarCampo::NaoVazio(f("parierg"), QStringLiteral("Preencha a Inscrição Estadual."));
        if (ExisteRegistro(QStringLiteral("select parcod from par where parcnpjcpf =:0 and parierg = :1"
                                          " and parcod <> :2"),
                           QVariantList{documento->AsString(), f("parierg")->AsString(), codigo}))
            throw TExcecaoDataSet(QStringLiteral("Já existe um Parceiro com mesmo CNPJ/CPF e mesma Inscrição Estadual"
                                                 " Informada."),
                                  f("parierg"), true);
    }

    if (!clienteNovo)
        ValidarCampo::NaoNuloMaiorQueZero(QueryCli.FieldByName(QStringLiteral("cli_plano_pagamento")),
                                          QStringLiteral("Informe o plano de pagamento padrão"));

    const QDateTime agora = DataHoraServidor();
    f("pardua")->SetAsDateTime(agora);
    if (inserindo)
        f("pardcad")->SetAsDateTime(agora);

    if (!AlteraDadoGerencial) {
        TField *plano = QueryCli.FieldByName(QStringLiteral("cli_plano_pagamento"));
        if (plano->IsNull())
            plano->SetValue(RetornaValor(QStringLiteral("select plpgcod from plpg where plpgnumparc <= 0 limit 1")));
        TField *prazo = QueryCli.FieldByName(QStringLiteral("clipz"));
        if (prazo->IsNull())
            prazo->SetValue(RetornaValor(QStringLiteral("select plpgpzmedio from plpg where plpgnumparc <= 0 limit 1")));
    }

    if (CliRGSituacao->ItemIndex() == 0 || CliRGSituacao->ItemIndex() == 1)
        f("parsit")->SetAsString(CliRGSituacao->ItemIndex() == 0 ? QStringLiteral("A") : QStringLiteral("I"));

    ValidarCampo::NaoVazio(f("parcontricms"), QStringLiteral("Informe se o cliente é contribuinte de ICMS."));

    const QString municipio = QStringLiteral("Não foi encontrado um município com o código informado.");
    const QString sqlMunicipio = QStringLiteral("select muncod from mun where muncod = :0");
    if (!ExisteRegistro(sqlMunicipio, f("parmuncod")->AsInteger())
        || !ExisteRegistro(sqlMunicipio, DBEditParMunCod->Text().trimmed().toInt()))
        throw TExcecaoDataSet(municipio, f("parmuncod"), true);

    exigeCampos(DataSet, kObrigatoriosPar);

    if (emEdicao(&QueryCli)) {
        // The head-office rule and the customer row's statement are those
        // every partner register shares.
        QueryCli.Post();
    }

    ValidaEGeraSQL(&DsPar, QStringLiteral("par"), QStringLiteral("parcod"));
    if (inserindo && f("parcod")->AsInteger() <= 0)
        f("parcod")->SetAsInteger(kv::NovoCodigoParceiro());
}

void TFormCli::QueryCliBeforePost(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    const bool inserindo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    exigeCampos(DataSet, kObrigatoriosCli);

    const QString documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString();
    if (documento.size() > 11) {
        const QString uf =
            RetornaValor(QStringLiteral("select munufsigla from mun where muncod = :0"), f("climuncodent")->AsInteger())
                .toString();
        if (InscricaoEstadualInvalida(f("cli_ie_ent")->AsString(), uf))
            throw TExcecaoDataSet(QStringLiteral("Inscrição Estadual para Entrega está Inválida para o estado ") + uf
                                      + QStringLiteral("."),
                                  f("cli_ie_ent"), true);
    } else if (RetornaValor(QStringLiteral("select conf_clidtnasc_required from conf where confempparcod =:0"),
                            CodigoEmpresa)
                   .toString()
               == QLatin1String("S")) {
        ValidarCampo::NaoNulo(f("clidnasc"), QStringLiteral("Informe a data de nascimento."));
    }

    ValidarCampo::Intervalo(f("cli_perc_bon_troca_pv"),
                            QStringLiteral("O percentual de desconto para troca e bonificação não pode ultrapassar 100%."),
                            kv::Decimal(0), kv::Decimal(100));

    const bool abastecimento =
        RetornaValor(QStringLiteral("select conf_usa_abastecimento from conf where confempparcod =:0"), CodigoEmpresa)
            .toString()
        == QLatin1String("S");
    if (abastecimento && f("clirespabas")->AsInteger() > 1)
        ValidarCampo::NaoNulo(f("clirespabasfunparcod"), QStringLiteral("Informe o responsável pelo abastecimento."));

    const int item = RGRepetirEndereco->ItemIndex();
    if (item > 0 && item < 4)
        f("clicopiaendereco")->SetAsString(QString::fromLatin1(kCopia[item]));
    else
        f("clicopiaendereco")->Clear();

    if (inserindo) {
        f("cli_fun_cad")->SetAsInteger(CodigoUsuario);
        f("cli_dt_cad")->SetAsDateTime(DataHoraServidor());
        f("clibloqobs")->SetAsString(kBloqueioNovo);
        EditBloqObs->SetText(kBloqueioNovo);
        m_lidos[3] = kBloqueioNovo;
    } else {
        f("cli_fun_alt")->SetAsInteger(CodigoUsuario);
        f("cli_dt_alt")->SetAsDateTime(DataHoraServidor());
    }

    const QString contribuinte = QueryPar.FieldByName(QStringLiteral("parcontricms"))->AsString();
    f("clicontricms")->SetAsString(contribuinte == QLatin1String("I") ? QStringLiteral("N") : contribuinte);

    if (f("clidiavenc")->AsInteger() > 0)
        ValidarCampo::Intervalo(f("clidiavenc"), QStringLiteral("A data de vencimento deve estar entre 1 e 31."),
                                kv::Decimal(1), kv::Decimal(31));

    GeraSQLPapeisParceiro();
}

void TFormCli::tbGravarClick(TObject *)
{
    if (!emEdicao(&QueryPar))
        return;
    const bool inserindo = QueryCli.State() == dsInsert || QueryCli.UpdateStatus() == usInserted;
    try {
        QueryPar.Post();
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, PageControl1);
        return;
    } catch (const EAbort &) {
        return;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    grava(inserindo);
}

void TFormCli::grava(bool inserindo)
{
    const int codigo = QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger();
    TEdit *const memos[] = {EditRefEnt, EditRefCob, EditObs, EditBloqObs};
    const char *const colunas[] = {"clirefent", "clirefcob", "cliobs", "clibloqobs"};
    QString gravados[4];
    for (int i = 0; i < 4; ++i)
        gravados[i] = m_lidos[i];

    TControleTransacao::IniciarTransacao(this);
    try {
        QueryPar.ApplyUpdates();
        // The new code into the customer row (and, for a head office, its
        // head office; a branch keeps the one chosen), then the row itself.
        if (inserindo) {
            QueryCli.Edit();
            QueryCli.FieldByName(QStringLiteral("cliparcod"))->SetAsInteger(codigo);
            if (QueryCli.FieldByName(QStringLiteral("clista"))->AsString() == QLatin1String("M"))
                QueryCli.FieldByName(QStringLiteral("cliparcodm"))->SetAsInteger(codigo);
            QueryCli.Post();
        }
        if (QueryCli.UpdatesPending())
            QueryCli.ApplyUpdates();
        kv::GravaDependentesCliente(codigo);
        if (emEdicao(&QueryCliEnd))
            QueryCliEnd.Post();
        for (QueryCliEnd.First(); !QueryCliEnd.Eof(); QueryCliEnd.Next()) {
            TField *cliente = QueryCliEnd.FieldByName(QStringLiteral("cliendcliparcod"));
            if (cliente->AsInteger() <= 0) {
                QueryCliEnd.Edit();
                cliente->SetAsInteger(codigo);
                QueryCliEnd.Post();
            }
        }
        if (QueryCliEnd.UpdatesPending())
            QueryCliEnd.ApplyUpdates();
        for (int i = 0; i < 4; ++i)
            if (memos[i]->Text() != gravados[i]) {
                ExecutaSQL(QStringLiteral("update cli set %1 = :0 where cliparcod = :1").arg(QLatin1String(colunas[i])),
                           QVariantList{memos[i]->Text(), codigo});
                gravados[i] = memos[i]->Text();
            }
        MarcaRegistroEmUso(false, QStringLiteral("cliente"), codigo, 0);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        // The changes stay pending and the record in edit: the user corrects
        // and saves again.
        QueryPar.Edit();
        Mensagem(e.message(), 4);
        return;
    }
    for (int i = 0; i < 4; ++i)
        m_lidos[i] = gravados[i];
    m_marcado = 0;

    if (inserindo) {
        try {
            RetornaValor(QStringLiteral("select fccpmens from f_inserir_cliente_padrao(:0)"), codigo);
        } catch (const kv::BaseException &e) {
            Mensagem(e.message(), 4);
        }
    }
    QueryPar.CommitUpdates();
    QueryCli.CommitUpdates();
    QueryCliEnd.CommitUpdates();
    kv::ConfirmaDependentesCliente();
    CarregaCliente(codigo);
}

void TFormCli::Cancelar()
{
    if (emEdicao(&QueryPar))
        QueryPar.Cancel();
    if (emEdicao(&QueryCli))
        QueryCli.Cancel();
    QueryPar.CancelUpdates();
    QueryCli.CancelUpdates();
    QueryCliEnd.CancelUpdates();
    liberaMarca();
    const int codigo = codigoCliente();
    CarregaCliente(codigo > 0 ? codigo : 0);
}

void TFormCli::CarregaCliente(int codigo)
{
    QueryCli.Close();
    QueryCli.Params[0].SetAsInteger(codigo);
    QueryCli.Open();
    if (QueryCli.IsEmpty()) {
        QueryPar.Close();
        QueryPar.Params[0].SetAsInteger(0);
        QueryPar.Open();
        QueryCliAfterScroll(&QueryCli);
    }
    DsCliStateChange(&DsCli);
}

void TFormCli::QueryCliAfterScroll(TDataSet *DataSet)
{
    const int codigo = DataSet->IsEmpty() ? 0 : codigoCliente();
    const QVariant lidos = RetornaValor(
        QStringLiteral("Select clirefent,clirefcob,clibloqobs,cliobs from cli where cliparcod = :0"), codigo);
    const QVariantList valores = lidos.toList();
    TEdit *const memos[] = {EditRefEnt, EditRefCob, EditObs, EditBloqObs};
    const int coluna[] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        m_lidos[i] = valores.value(coluna[i]).toString().left(250);
        memos[i]->SetText(m_lidos[i]);
    }
    if (!emEdicao(&QueryPar)) {
        QueryPar.Close();
        QueryPar.Params[0].SetAsInteger(codigo);
        QueryPar.Open();
    }
    QueryCliEnd.Close();
    QueryCliEnd.Params[0].SetAsInteger(codigo);
    QueryCliEnd.Open();
    const QString status = DataSet->FieldByName(QStringLiteral("clista"))->AsString();
    DBRGStatus->SetItemIndex(codigo > 0 ? (status == QLatin1String("F") ? 1 : 0) : -1);
    DBEditCliParCodM->SetVisible(status == QLatin1String("F"));
    const QString copia = DataSet->FieldByName(QStringLiteral("clicopiaendereco"))->AsString();
    RGRepetirEndereco->SetItemIndex(copia == QLatin1String("E")   ? 1
                                    : copia == QLatin1String("C") ? 2
                                    : copia == QLatin1String("T") ? 3
                                                                  : 0);
    CliRGSituacao->SetItemIndex(QueryPar.FieldByName(QStringLiteral("parsit"))->AsString() == QLatin1String("A") ? 0
                                                                                                              : 1);
    SincronizaParceiro(codigo);
}

void TFormCli::QueryParAfterScroll(TDataSet *DataSet)
{
    MascaraDocumento(DataSet->FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigo(this, DataSet);
    const int codigo = DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("parcod"))->AsInteger();
    const QVariantList d =
        RetornaValor(QStringLiteral("select (select mundes from mun where muncod = parmuncod),"
                                    " (select munufsigla from mun where muncod = parmuncod),"
                                    " (select mundes from mun where muncod = climuncodent),"
                                    " (select munufsigla from mun where muncod = climuncodent),"
                                    " (select mundes from mun where muncod = climuncodcob),"
                                    " (select munufsigla from mun where muncod = climuncodcob),"
                                    " (select m.pardes from par m where m.parcod = cliparcodm and cliparcodm <> cliparcod)"
                                    " from par left join cli on cliparcod = parcod where parcod = :0"),
                     codigo)
            .toList();
    TEdit *const alvos[] = {EditMunDes, EditMunUF, EditMunDesEnt, EditMunUFEnt, EditMunDesCob, EditMunUFCob,
                            EditMatrizDes};
    for (int i = 0; i < 7; ++i)
        alvos[i]->SetText(d.value(i).toString());
}

void TFormCli::tbAlterarClick(TObject *)
{
    if (!clienteCarregado())
        return;
    const int codigo = codigoCliente();
    auto recusa = [](int usuario) {
        Mensagem(QStringLiteral("Este cliente não pode ser alterado pois já está sendo pelo usuário :")
                     + nomeParceiro(usuario) + QStringLiteral("!"),
                 8);
    };
    if (const int usuario = UsuarioAlterando(QStringLiteral("cliente"), codigo); usuario > 0) {
        recusa(usuario);
        return;
    }
    // Another workstation may take it between the question and the mark:
    // the mark is set only where none is.
    if (!MarcaRegistroEmUso(true, QStringLiteral("cliente"), codigo, CodigoUsuario)) {
        recusa(UsuarioAlterando(QStringLiteral("cliente"), codigo));
        return;
    }
    m_marcado = codigo;
    QueryPar.Edit();
}

void TFormCli::tbExcluirClick(TObject *)
{
    if (!clienteCarregado())
        return;
    const int codigo = codigoCliente();
    const struct {
        const char *sql;
        const char *recusa;
    } sondas[] = {
        {"select cliparcodm from cli where clista = 'F' and cliparcodm=:0 limit 1",
         "Exclusão Rejeitada. Cliente possui filial (is)!"},
        {"select pvcod from pv where pvcliparcod=:0 limit 1",
         "Exclusão Rejeitada. Cliente está sendo utilizado em Pedidos de Venda!"},
        {"select cprcod from cpr where cprparcod=:0 limit 1",
         "Exclusão Rejeitada. Cliente está sendo utilizado em Contas a Pagar e a Receber!"},
    };
    for (const auto &s : sondas)
        if (ExisteRegistro(QString::fromLatin1(s.sql), codigo)) {
            Mensagem(QString::fromUtf8(s.recusa), 8);
            return;
        }
    if (const int usuario = UsuarioAlterando(QStringLiteral("cliente"), codigo); usuario > 0) {
        Mensagem(QStringLiteral("Exclusão Rejeitada. Cliente está sendo manipulado pelo usuário :")
                     + nomeParceiro(usuario) + QStringLiteral("!"),
                 8);
        return;
    }
    ConfirmaExclusao(&DsCli, QueryPar.FieldByName(QStringLiteral("pardes"))->AsString(), QStringLiteral("o Cliente"));
    if (!QueryCli.UpdatesPending())
        return;

    // The customer's own lists go with it: left behind they would come back
    // if the partner became a customer again. The partner row stays.
    const char *const filhos[][2] = {
        {"cliend", "cliendcliparcod"}, {"clir", "clircliparcod"},         {"cliban", "clibancliparcod"},
        {"clipcred", "clipcredcliparcod"}, {"clitc", "clitccliparcod"},   {"clisoc", "clisoccliparcod"},
        {"cliplpg", "cliplpgcliparcod"}, {"clilp", "clilpcliparcod"},     {"clirca", "clircacliparcod"},
    };
    TControleTransacao::IniciarTransacao(this);
    try {
        for (const auto &t : filhos)
            ExecutaSQL(QStringLiteral("delete from %1 where %2 = :0").arg(QLatin1String(t[0]), QLatin1String(t[1])),
                       codigo);
        QueryCli.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        QueryCli.CancelUpdates();
        Mensagem(e.message(), 4);
        CarregaCliente(codigo);
        return;
    }
    QueryCli.CommitUpdates();
    CarregaCliente(0);
}

void TFormCli::tbBuscarClick(TObject *)
{
    PesquisaFiltro(QStringLiteral("select cliparcod, cast(clibloq as varchar(1)) as Bloqueado, cast(parsit as varchar(1))"
                                  " as Status, parcnpjcpf as CNPJCPF, pardes as Descrição,parfan as Fantasia,mundes as"
                                  " Municipio,cliruaent as Logradouro,clibaient as Bairro, munufsigla as UF from cli join"
                                  " par on cliparcod=parcod left join mun on climuncodent=muncod where pardes like :0"
                                  " order by pardes limit 200"),
                   &DsCli, QStringLiteral("Status"), {QStringLiteral("I")}, {clRed}, DBEditParCNPJCPF, false, false);
    DsCliStateChange(&DsCli);
}

void TFormCli::tbFichaClick(TObject *)
{
    if (!clienteCarregado()) {
        Mensagem(QStringLiteral("Busque um Cliente."), 8);
        return;
    }
    TRelatorioVisualizador relatorio(QStringLiteral("th_ficha_cliente"));
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_PARCOD"), codigoCliente());
    relatorio.Executa(0);
}

void TFormCli::ConsultaCEP(int endereco)
{
    struct Endereco {
        TDataSet *dados;
        const char *cep, *rua, *bairro, *municipio;
        TEdit *descricao, *uf;
    };
    const Endereco enderecos[] = {
        {&QueryPar, "parcep", "parrua", "parbai", "parmuncod", EditMunDes, EditMunUF},
        {&QueryCli, "clicepent", "cliruaent", "clibaient", "climuncodent", EditMunDesEnt, EditMunUFEnt},
        {&QueryCli, "clicepcob", "cliruacob", "clibaicob", "climuncodcob", EditMunDesCob, EditMunUFCob},
    };
    if (endereco < 0 || endereco > 2)
        return;
    const Endereco &e = enderecos[endereco];
    TDataSet *ds = e.dados;
    auto campo = [ds](const char *nome) { return ds->FieldByName(QString::fromLatin1(nome)); };
    if (!emEdicao(ds))
        return;
    if (ds->State() == dsEdit && campo(e.cep)->Value() == campo(e.cep)->OldValue())
        return;
    if (!campo(e.rua)->AsString().trimmed().isEmpty())
        return;
    Aguarde(2);
    try {
        const TConsultaCEP consulta(campo(e.cep)->AsString());
        e.descricao->Clear();
        e.uf->Clear();
        // The commercial address is kept in capitals, as typed ones are.
        campo(e.rua)->SetAsString(endereco == 0 ? consulta.Logradouro.toUpper() : consulta.Logradouro);
        campo(e.bairro)->SetAsString(endereco == 0 ? consulta.Bairro.toUpper() : consulta.Bairro);
        bool numero = false;
        const int municipio = consulta.IBGE.toInt(&numero);
        campo(e.municipio)->SetAsInteger(numero ? municipio : 0);
        if (numero && municipio > 0) {
            const QVariantList d =
                RetornaValor(QStringLiteral("select mundes,munufsigla from mun where muncod=:0"), municipio).toList();
            e.descricao->SetText(d.value(0).toString());
            e.uf->SetText(d.value(1).toString());
        }
    } catch (const kv::BaseException &erro) {
        FechaAguarde();
        Mensagem(erro.message(), 4);
        return;
    }
    FechaAguarde();
}

void TFormCli::bbConsultarClick(TObject *)
{
    TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
    if (ContemLetras(documento->AsString())) {
        Mensagem(QStringLiteral("Consulta na Receita Federal nao suporta CNPJ alfanumerico."), 8);
        return;
    }
    TFormConsultaCNPJReceita2 consulta(this);
    consulta.Edit_CNPJ->SetText(SoDigitos(documento->AsString()));
    consulta.ShowModal();
    if (consulta.Importar) {
        auto par = [this](const char *nome) { return QueryPar.FieldByName(QString::fromLatin1(nome)); };
        if (QueryCli.State() == dsInsert) {
            if (QueryPar.State() == dsBrowse)
                QueryPar.Edit();
            par("parcnpjcpf")->SetAsString(SoDigitos(consulta.Edit_Inscricao->Text()));
        }
        par("pardes")->SetAsString(consulta.Edit_Nome->Text());
        par("parfan")->SetAsString(consulta.Edit_Fantasia->Text());
        par("parrua")->SetAsString(consulta.Edit_Endereco->Text() + QStringLiteral(" ") + consulta.Edit_Numero->Text()
                                   + QStringLiteral(" ") + consulta.Edit_Complemento->Text());
        const QString fone = SoDigitos(consulta.Edit_Fone->Text());
        par("pardddfone")->SetAsString(fone.left(2));
        par("parfone")->SetAsString(fone.mid(2));
        par("paremail")->SetAsString(consulta.Edit_email->Text());
        par("parcep")->SetAsString(SoDigitos(consulta.Edit_Cep->Text()));
        par("parbai")->SetAsString(consulta.Edit_Bairro->Text());
        EditMunDes->SetText(consulta.Edit_Minicipio->Text());
        EditMunUF->SetText(consulta.Edit_UF->Text());
        par("parmuncod")->SetAsInteger(
            RetornaValor(QStringLiteral("select muncod from mun where mundes =:0 and munufsigla = :1"),
                         QVariantList{consulta.Edit_Minicipio->Text(), consulta.Edit_UF->Text()})
                .toInt());
        par("parpaiscod")->SetAsInteger(1058);
        const QDate abertura = QDate::fromString(consulta.Edit_DtAbertura->Text(), QStringLiteral("dd/MM/yyyy"));
        if (abertura.isValid())
            par("par_dt_abertura_sefaz")->SetAsDateTime(abertura.startOfDay());
        else
            par("par_dt_abertura_sefaz")->Clear();
    }
    DBEditParCNPJCPF->setFocus();
}

void TFormCli::EditEndCepExit(TObject *)
{
    const QString digitos = SoDigitos(EditEndCep->Text());
    if (digitos.isEmpty() || !EditEndRua->Text().trimmed().isEmpty() || !emEdicao(&QueryCli))
        return;
    new TThreadBuscadorEndereco(digitos.toInt(), EditEndCep,
                                [form = QPointer<TFormCli>(this)](TBuscadorEndereco &b, QWidget *edit) {
                                    if (form)
                                        form->RetornoEnderecoAdicional(b, edit);
                                });
}

void TFormCli::RetornoEnderecoAdicional(TBuscadorEndereco &buscador, QWidget *edit)
{
    // The user may have moved on: only an answer for the CEP the panel still
    // shows, to a street still empty, is taken.
    const int cepAtual = SoDigitos(EditEndCep->Text()).toInt();
    if (edit != EditEndCep || !buscador.Encontrado || !EditEndRua->Text().trimmed().isEmpty() || cepAtual <= 0
        || cepAtual != buscador.CEP)
        return;
    EditEndRua->SetText(buscador.Logradouro);
    EditEndBai->SetText(buscador.Bairro);
    if (buscador.CodigoMunicipio > 0) {
        EditEndMunCod->SetText(QString::number(buscador.CodigoMunicipio));
        const QVariantList d =
            RetornaValor(QStringLiteral("select mundes,munufsigla from mun where muncod=:0"), buscador.CodigoMunicipio)
                .toList();
        EditEndMunDes->SetText(d.value(0).toString());
        EditEndMunUF->SetText(d.value(1).toString());
    }
}

void TFormCli::ConfereDocumentoInscricao(TObject *)
{
    if (!emEdicao(&QueryPar))
        return;
    const QString documento = SoAlfanumericos(QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString());
    const QString inscricao = QueryPar.FieldByName(QStringLiteral("parierg"))->AsString();
    if (documento.isEmpty() || inscricao.isEmpty() || documento == QLatin1String("*"))
        return;
    if (RetornaValor(QStringLiteral("select conf_permite_cpf_repetido from conf where confempparcod =:0"),
                     CodigoEmpresa)
            .toString()
        != QLatin1String("S"))
        return;
    const auto achado = AbreConsulta(
        QStringLiteral("select cliparcod,pardes,parfan from cli join par on parcod = cliparcod and parcnpjcpf = :0"
                       " and parierg =:1 and parcod <> :2 limit 1"),
        QVariantList{documento, inscricao, QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger()});
    if (achado->IsEmpty())
        return;
    Mensagem(QStringLiteral("Já existe um cliente com esse CNPJ e essa Inscrição Estadual.\r\nCodigo: ")
                 + achado->FieldByName(QStringLiteral("cliparcod"))->AsString() + QStringLiteral("\r\nRazão :")
                 + achado->FieldByName(QStringLiteral("pardes"))->AsString(),
             4);
    DBEditParIERG->setFocus();
}
