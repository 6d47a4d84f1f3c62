// The customer register's controls, its datasets and the events they are
// wired to; what the events do is in TFormCli.cpp.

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
#include "core/TCriadorLookup.h"
#include "core/TPainelGRID.h"
#include "core/TRelatorioJasper.h"
#include "core/RotinasDesktop.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "core/RotinasData.h"
#include "core/TextoControles.h"
#include "core/FiltrosTecla.h"
#include "core/RotinasCompartilhadas.h"
#include "registers/AbaConsultaCliente.h"
#include "registers/ConsultaEndereco.h"
#include "registers/ConsultasCadastroCliente.h"
#include "registers/ListasCliente.h"
#include "platform/ui/TDBRadioGroup.h"
#include "shell/PrivilegiosEspeciais.h"
#include "registers/ConsultasParceiro.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"
#include "registers/TFormConsultaCNPJReceita2.h"
#include "registers/TDMPar.h"
#include "shell/AbrirRotina.h"
#include "shell/DatasetsCompartilhados.h"
#include "shell/InformacoesGerais.h"

#include <QApplication>
#include <QPointer>
#include <QVariantList>

#include <tuple>

#include <string_view>

namespace tformcli {

using Obrigatorio = kv::CampoObrigatorio;
// Tables of required fields for the partner and customer datasets. They are passed to
// kv::RotulaCampos each time QueryPar or QueryCli opens. The declared sizes, 11 and 12, fix how
// many entries the definitions must have.
extern const Obrigatorio kObrigatoriosPar[11];
extern const Obrigatorio kObrigatoriosCli[12];

// The tab of a customer field: delivery and billing 1, portfolio 3,
// management 4, the rest 0.
int abaDoCampo(const QString &nome)
{
    // The three lists are built once, on the first call, and then reused. The match is exact and
    // case-sensitive, so "CLICEPENT" gets 0. No name appears in two lists, so the order of the
    // checks does not change any result. The number returned is an index into Abas: 1 is
    // "Endereços", 3 is "Dados da Carteira" and 4 is "Dados Gerenciais". QueryCli.AfterOpen stores
    // it as each field's tag.
    static const QStringList enderecos{
        "cliruaent", "clinroent", "clibaient", "climuncodent", "clicepent", "clifoneent", "clifaxent",
        "clicontent", "clirefent", "cli_ie_ent", "clilatitude", "clilongitude", "cliruacob", "clinrocob",
        "clibaicob", "climuncodcob", "clicepcob", "clifonecob", "clifaxcob", "clicontcob", "clirefcob",
        "cliemailcob", "clihoraent", "clientsab"};
    static const QStringList carteira{"cliloccod", "clilpcod"};
    static const QStringList gerenciais{"cli_plano_pagamento", "cli_perc_bon_troca_pv", "clidiavenc"};
    // Every address column of the delivery and billing groups is here, for example "clicepcob". A
    // field from either group maps to the "Endereços" tab.
    if (enderecos.contains(nome))
        return 1;
    if (carteira.contains(nome))
        return 3;
    if (gerenciais.contains(nome))
        return 4;
    // Any column in none of the lists, such as "clidnasc", gets tab 0, the "Cliente" tab.
    return 0;
}

// Creates an undecorated edit on pai at a fixed height of 22 and gives it the name the rest of the
// form finds it by. somenteLeitura is used for description boxes that only a lookup fills.
TEdit *texto(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setGeometry(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    return e;
}

// Lays out a radio group whose width grows with its items: 120 pixels each, so two items give 240
// and four give 480, always 44 high. Callers that need another fit, such as RGRespAbas and
// RGTipoVisita, override the columns and geometry afterwards.
TRadioGroup *escolha(QWidget *pai, const char *nome, const QString &titulo, const QStringList &itens, int x, int y)
{
    auto *g = new TRadioGroup(pai, titulo);
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    // One line of items, side by side.
    g->SetColumns(int(itens.size()));
    g->setGeometry(x, y, 120 * int(itens.size()), 44);
    return g;
}

// The register helpers under this file's short names.
constexpr auto &rotulo = kv::RotuloEm;
constexpr auto &marca = kv::MarcaDoCampo;
constexpr auto &botao = kv::BotaoAoLado;

// The provider of a lookup whose statement depends on nothing on screen
// but the company.
TProvedorSQL provedorCliente(kv::LookupCliente consulta)
{
    kv::ContextoLookupCliente c;
    c.empresa = CodigoEmpresa;
    return ProvedorSQL(kv::SQLLookupCliente(consulta, 1, c), kv::SQLLookupCliente(consulta, 2, c));
}

} // namespace tformcli

using namespace tformcli;

// The order of the steps matters. Controls come first, then the three record queries are prepared
// and the lookups wired. Next come the dataset events, then privileges, the management tab and the
// lists. The opened register is then announced. Only then are the datasets opened, because the
// address panel needs QueryCliEnd's fields. Last, the state handler runs once by hand.
TFormCli::TFormCli(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCli"));
    SetCaption(QStringLiteral("Cadastro de Clientes"));
    SetKeyPreview(true);
    resize(900, 660);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("CADASTRO DE CLIENTES [v26.08.17.01]"));

    // Each pair gives the member that receives the button and the name it is given. The pair with
    // no member sits between Excluir and Buscar.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}},
                               53, 36);
    // The record button is added after the standard buttons, followed by a separator and the exit
    // button, so it sits just before Sair.
    tbFicha = new TToolButton(ToolBar1, QStringLiteral("tbFicha"), QStringLiteral("Ficha"),
                              QStringLiteral("Ficha do cliente"), 8);
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    // The header stays above the tabs and shows the partner's name and trade name from DsPar.
    // PanelCodigo sits at its right edge.
    auto *cabecalho = new TPanel(this);
    cabecalho->SetName(QStringLiteral("PanelCabecalho"));
    cabecalho->SetAlign(alTop);
    cabecalho->SetHeight(60);
    PanelCodigo = new TPanel(cabecalho);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->setGeometry(700, 8, 180, 40);
    DBEditParDes = kv::EditDoCampo(cabecalho, &DsPar, "DBEditParDes", "pardes", 8, 8, 400);
    DBEditParFan = kv::EditDoCampo(cabecalho, &DsPar, "DBEditParFan", "parfan", 8, 34, 400);

    // Three status panels. The third, at index 2 and 300 wide, is handed to the consultation tab
    // when Consulta is created further down.
    StatusBar1 = kv::BarraEstadoEm(this, {200, 200, 300});

    // The page control fills what the header and bars leave. The tab indexes 0 to 7 used
    // throughout the file follow the order of the titles below, and the tab names run from
    // TabSheet1 to TabSheet8.
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    const char *const titulos[] = {"Cliente", "Endereços", "Outros Endereços", "Dados da Carteira",
                                   "Dados Gerenciais", "Sócios", "Referências", "Consulta"};
    // Abas is filled in title order, so Abas[7] is "Consulta" and Abas[4] is "Dados Gerenciais".
    for (int i = 0; i < 8; ++i) {
        Abas[i] = new TTabSheet(PageControl1, QString::fromUtf8(titulos[i]));
        Abas[i]->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
    }

    // Record tabs: every field with its caption above it.
    auto campo = [](QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *titulo,
                    int x, int y, int largura) {
        rotulo(pai, titulo, x, y);
        return kv::EditDoCampo(pai, fonte, nome, coluna, x, y + 15, largura);
    };
    QWidget *cliente = Abas[0];
    DBEditParCNPJCPF = campo(cliente, &DsPar, "DBEditParCNPJCPF", "parcnpjcpf", "CNPJ/CPF", 8, 4, 150);
    // The button fits into the gap between the CNPJ/CPF edit (8 + 150) and the I.E. caption at x =
    // 240. It is wired to bbConsultarClick near the end of the constructor.
    bbConsultar = new TBitBtn(cliente);
    bbConsultar->SetName(QStringLiteral("bbConsultar"));
    bbConsultar->SetCaption(QStringLiteral("Consultar"));
    bbConsultar->setGeometry(162, 18, 70, 24);
    DBEditParIERG = campo(cliente, &DsPar, "DBEditParIERG", "parierg", "I.E./R.G.", 240, 4, 130);
    campo(cliente, &DsPar, "DBEditParIM", "parim", "Insc. Municipal", 376, 4, 110);
    campo(cliente, &DsPar, "DBEditParRG", "parrg", "RG", 492, 4, 100);
    campo(cliente, &DsPar, "DBEditParRGOrg", "parrgorg", "Órgão", 596, 4, 60);
    campo(cliente, &DsPar, "DBEditParRGUF", "parrguf", "UF", 660, 4, 30);
    campo(cliente, &DsPar, "DBEditParRGDEmi", "parrgdemi", "Emissão", 694, 4, 80);
    // The birth date belongs to the customer row (DsCli), while the rest of this row belongs to
    // the partner row (DsPar). The tab therefore edits both datasets at once.
    campo(cliente, &DsCli, "DBEditCliDNasc", "clidnasc", "Nascimento", 778, 4, 90);

    DBEditParRua = campo(cliente, &DsPar, "DBEditParRua", "parrua", "Endereço", 8, 44, 330);
    campo(cliente, &DsPar, "DBEditParNro", "parnro", "Número", 342, 44, 60);
    DBEditParBai = campo(cliente, &DsPar, "DBEditParBai", "parbai", "Bairro", 406, 44, 200);
    DBEditParCep = campo(cliente, &DsPar, "DBEditParCep", "parcep", "CEP", 610, 44, 90);

    DBEditParMunCod = campo(cliente, &DsPar, "DBEditParMunCod", "parmuncod", "Município", 8, 84, 70);
    // The municipality name and state are read-only. Only the municipality lookup, wired in the
    // loop over buscas, writes them.
    EditMunDes = texto(cliente, "EditMunDes", 104, 99, 220, true);
    EditMunUF = texto(cliente, "EditMunUF", 328, 99, 30, true);
    DBEditParPaisCod = campo(cliente, &DsPar, "DBEditParPaisCod", "parpaiscod", "País", 364, 84, 50);
    EditPaisDes = texto(cliente, "EditPaisDes", 440, 99, 160, true);
    campo(cliente, &DsPar, "DBEditParContrICMS", "parcontricms", "Contribuinte ICMS", 610, 84, 40);
    marca(cliente, &DsPar, "DBCBParConsFinal", "parconsfinal", "Consumidor Final", 720, 99);

    campo(cliente, &DsPar, "DBEditParDDDFone", "pardddfone", "DDD", 8, 124, 30);
    campo(cliente, &DsPar, "DBEditParFone", "parfone", "Fone", 42, 124, 90);
    campo(cliente, &DsPar, "DBEditParDDDFax", "pardddfax", "DDD", 136, 124, 30);
    campo(cliente, &DsPar, "DBEditParFax", "parfax", "Fone 2", 170, 124, 90);
    campo(cliente, &DsPar, "DBEditParDDDCel", "pardddcel", "DDD", 264, 124, 30);
    campo(cliente, &DsPar, "DBEditParCel", "parcel", "Celular", 298, 124, 90);
    DBEditParEmail = campo(cliente, &DsPar, "DBEditParEmail", "paremail", "e-mail", 392, 124, 230);
    DBEditParWww = campo(cliente, &DsPar, "DBEditParWww", "parwww", "www", 626, 124, 240);

    // This group is not bound to data. Its click handler writes "M" or "F" into clista and shows
    // or hides the Matriz code.
    DBRGStatus = escolha(cliente, "DBRGStatus", QStringLiteral("Status"),
                         {QStringLiteral("Matriz"), QStringLiteral("Filial")}, 8, 164);
    // The Matriz code is shown only for a branch, and the Status click toggles it. FocaMatriz in
    // the registration moves the focus here.
    DBEditCliParCodM = campo(cliente, &DsCli, "DBEditCliParCodM", "cliparcodm", "Matriz", 256, 164, 70);
    EditMatrizDes = texto(cliente, "EditMatrizDes", 352, 179, 250, true);
    // The situation group is not bound to data either. The registration reads its index through
    // ItemSituacao.
    CliRGSituacao = escolha(cliente, "CliRGSituacao", QStringLiteral("Situação"),
                            {QStringLiteral("Ativo"), QStringLiteral("Inativo")}, 620, 164);

    DBEditCliRaCod = campo(cliente, &DsCli, "DBEditCliRaCod", "cliracod", "Ramo de Atividade", 8, 214, 60);
    EditRaDes = texto(cliente, "EditRaDes", 120, 229, 200, true);
    campo(cliente, &DsCli, "DBEditCliOutraAtividade", "cli_outra_atividade", "Outra Atividade", 326, 214, 250);
    campo(cliente, &DsCli, "DBEditCliContato", "clicontato", "Contato", 582, 214, 180);
    campo(cliente, &DsCli, "DBEditCliSuframa", "clisuframa", "SUFRAMA", 768, 214, 100);

    // The caption and edit of the import code are kept as members, unlike most captions.
    LabelCodCliImpor = rotulo(cliente, "Cod. Cliente (Importação)", 8, 254);
    DBEditCliCodCliImpor = kv::EditDoCampo(cliente, &DsCli, "DBEditCliCodCliImpor", "clicodcliimpor", 8, 269, 100);
    // This caption and its edit are shown only when the company's customer-register setting turns
    // the cattle count on, which is read once in the constructor.
    LabelCabecasGado = rotulo(cliente, "Número de Animais", 150, 254);
    DBEditCliCabecasGado = kv::EditDoCampo(cliente, &DsCli, "DBEditCliCabecasGado", "cli_cabecas_gado", 150, 269, 80);
    // The registration date is shown but never typed.
    campo(cliente, &DsCli, "DBEditCliDtCad", "cli_dt_cad", "Dt.Cadastro", 260, 254, 90)->SetReadOnly(true);
    campo(cliente, &DsPar, "DBEditParDtAbertura", "par_dt_abertura_sefaz", "Dt.Abertura", 356, 254, 90);
    marca(cliente, &DsCli, "DBCBCliSimples", "cli_simplesnacional", "Simples Nacional", 460, 269);

    auto *zezuri = new TGroupBox(cliente, QStringLiteral("Integração Zezuri"));
    zezuri->SetName(QStringLiteral("GBZezuri"));
    zezuri->setGeometry(8, 296, 520, 60);
    // The accounting codes of the integration group, which sits on the customer row.
    campo(zezuri, &DsCli, "DBEditCliCodCont", "clicodcont", "Cód.Contábil", 8, 14, 100);
    // Numeric columns: the edit's own length follows the field's, so the
    // six characters are counted as they are typed.
    for (TDBEdit *e : {campo(zezuri, &DsCli, "DBEditCliCodHistCont", "clicodhistcont", "Cód.Histórico Contábil", 116,
                             14, 120),
                       campo(zezuri, &DsCli, "DBEditCliSeqCont", "cliseqcont", "Seq.Contábil", 244, 14, 80)})
        e->OnKeyPress = [e](TObject *, QChar &k) {
            // Keys below 32, such as backspace, always pass. A printable key is dropped once the
            // text left after replacing the selection already has 6 characters. For example,
            // "123456" with nothing selected gives 6 - 0 = 6 and blocks the key, while the same
            // text with 2 characters selected gives 4 and lets the key replace them.
            if (k.unicode() >= 32 && e->Text().size() - e->selectedText().size() >= 6)
                k = QChar();
        };
    marca(zezuri, &DsPar, "DBCBParUsaExportZezuri", "parusaexportzezuri", "Usa Export. Zezuri", 336, 29);

    // The supplier group holds the choice of who supplies and, for an employee, that employee's
    // code and name.
    GBRespAbas = new TGroupBox(cliente, QStringLiteral("Responsável pelo Abastecimento"));
    GBRespAbas->SetName(QStringLiteral("GBRespAbas"));
    GBRespAbas->setGeometry(536, 296, 340, 110);
    // escolha would make this group 360 wide, wider than its 340-wide group box. So the columns
    // and geometry are set again on the next lines to fit 324.
    RGRespAbas = escolha(GBRespAbas, "RGRespAbas", QString(),
                         {QStringLiteral("Cliente"), QStringLiteral("Entregador"), QStringLiteral("Funcionário")}, 8, 14);
    RGRespAbas->SetColumns(3);
    RGRespAbas->setGeometry(8, 14, 324, 40);
    LabelRespAbas = rotulo(GBRespAbas, "Funcionário", 8, 58);
    // The code edit is bound to clirespabasfunparcod. Its search button, bbRespAbas, comes from
    // the buscas table further down.
    DBEditRespAbas = kv::EditDoCampo(GBRespAbas, &DsCli, "DBEditRespAbas", "clirespabasfunparcod", 8, 74, 60);
    EditRespAbasDes = texto(GBRespAbas, "EditRespAbasDes", 96, 74, 236, true);

    rotulo(cliente, "Observação", 8, 362);
    // This observation edit is a plain edit with no dataset, unlike the invoice observation under
    // it.
    EditObs = texto(cliente, "EditObs", 8, 377, 520, false);
    campo(cliente, &DsCli, "DBEditCliObsNF", "cliobsnf", "Observação da Nota Fiscal", 8, 402, 520);

    QWidget *enderecos = Abas[1];
    // The delivery and billing groups share their first two rows; control
    // and column names differ by their ending ("Ent"/"ent", "Cob"/"cob").
    auto grupoEndereco = [&](const char *nome, const char *titulo, int y, const char *fim, const char *contato,
                             TDBEdit *&cep, TDBEdit *&municipio, TEdit *&descricao, TEdit *&uf) {
        auto *g = new TGroupBox(enderecos, QString::fromUtf8(titulo));
        g->SetName(QString::fromLatin1(nome));
        g->setGeometry(4, y, 870, 150);
        // The column ending is the lower-case form of the control ending, so "Ent" gives "ent" and
        // "Cob" gives "cob".
        const QByteArray f(fim), c = f.toLower();
        auto par = [&](const char *controle, const char *coluna) {
            // With fim "Ent", the entry "Rua" becomes the control "DBEditCliRuaEnt" and the column
            // "cliruaent", which is one of the names abaDoCampo sends to tab 1.
            return std::pair{QByteArray("DBEditCli") + controle + f, QByteArray("cli") + coluna + c};
        };
        const struct {
            const char *controle, *coluna, *rotulo;
            int x, y, largura;
        } linhas[] = {{"Rua", "rua", "Rua", 8, 14, 330},        {"Nro", "nro", "Número", 342, 14, 60},
                      {"Bai", "bai", "Bairro", 406, 14, 200},   {"Cep", "cep", "CEP", 610, 14, 90},
                      {"MunCod", "muncod", "Município", 8, 54, 70}, {"Fone", "fone", "Fone", 364, 54, 110},
                      {"Fax", "fax", "Fone 2", 478, 54, 110},   {"Cont", "cont", contato, 592, 54, 180}};
        for (const auto &l : linhas) {
            const auto [controle, coluna] = par(l.controle, l.coluna);
            TDBEdit *e = campo(g, &DsCli, controle.constData(), coluna.constData(), l.rotulo, l.x, l.y, l.largura);
            // The comparison goes through string_view, so it compares text, not pointers. Only the
            // "cep" and "muncod" rows are handed back to the caller.
            if (l.coluna == std::string_view("cep"))
                cep = e;
            else if (l.coluna == std::string_view("muncod"))
                municipio = e;
        }
        // The name box becomes "EditMunDesEnt" or "EditMunDesCob". It sits at y = 69, beside the
        // municipality code in the second row.
        descricao = texto(g, (QByteArray("EditMunDes") + f).constData(), 104, 69, 220, true);
        uf = texto(g, (QByteArray("EditMunUF") + f).constData(), 328, 69, 30, true);
        return g;
    };
    // The delivery group fills DBEditCliCepEnt, DBEditCliMunCodEnt, EditMunDesEnt and
    // EditMunUFEnt, which the CEP exit handler and the municipality lookup use.
    QWidget *entrega = grupoEndereco("GBEntrega", "Endereço de Entrega", 4, "Ent", "Contato", DBEditCliCepEnt,
                                     DBEditCliMunCodEnt, EditMunDesEnt, EditMunUFEnt);
    // The third row is filled per group after the shared rows: the delivery group gets its state
    // registration, reference and coordinates.
    campo(entrega, &DsCli, "DBEditCliIEEnt", "cli_ie_ent", "Insc. Est. P/Endereço de Entrega", 8, 94, 200);
    rotulo(entrega, "Referência", 214, 94);
    EditRefEnt = texto(entrega, "EditRefEnt", 214, 109, 300, false);
    campo(entrega, &DsCli, "DBEditCliLatitude", "clilatitude", "Latitude", 520, 94, 120);
    campo(entrega, &DsCli, "DBEditCliLongitude", "clilongitude", "Longitude", 646, 94, 120);

    // The billing group starts at 158, just below the delivery group's 4 + 150. Its contact
    // caption reads "Contato Cobrança".
    QWidget *cobranca = grupoEndereco("GBCobranca", "Endereço de Cobrança", 158, "Cob", "Contato Cobrança",
                                      DBEditCliCepCob, DBEditCliMunCodCob, EditMunDesCob, EditMunUFCob);
    campo(cobranca, &DsCli, "DBEditCliEmailCob", "cliemailcob", "E-mail", 8, 94, 300);
    rotulo(cobranca, "Referência", 314, 94);
    EditRefCob = texto(cobranca, "EditRefCob", 314, 109, 300, false);

    campo(enderecos, &DsCli, "DBEditCliHoraEnt", "clihoraent", "Horário de Entrega", 8, 316, 200);
    marca(enderecos, &DsCli, "DBCBCliEntSab", "clientsab", "Aceita Entrega no Sábado", 220, 331);
    // Four choices make this group 480 wide. Its click runs RepetirEndereco.
    RGRepetirEndereco = escolha(enderecos, "RGRepetirEndereco", QStringLiteral("Repetir Endereço Comercial"),
                                {QStringLiteral("Não Repetir"), QStringLiteral("Entrega"), QStringLiteral("Cobrança"),
                                 QStringLiteral("Entrega e Cobrança")},
                                8, 360);
    // The blocking note is created here and later moved onto the management tab by
    // montaDadosGerenciais. It must exist before that method runs.
    EditBloqObs = texto(Abas[4], "EditBloqObs", 8, 8, 640, true);

    QWidget *carteira = Abas[3];
    DBEditCliLocCod = campo(carteira, &DsCli, "DBEditCliLocCod", "cliloccod", "Localidade", 8, 4, 60);
    EditLocDes = texto(carteira, "EditLocDes", 120, 19, 220, true);
    DBEditCliAvCodigo = campo(carteira, &DsCli, "DBEditCliAvCodigo", "cli_av_codigo", "Área de Venda", 8, 44, 60);
    EditAvDes = texto(carteira, "EditAvDes", 120, 59, 220, true);
    DBEditCliPromParCod = campo(carteira, &DsCli, "DBEditCliPromParCod", "clipromparcod", "Promotor", 8, 84, 60);
    EditPromDes = texto(carteira, "EditPromDes", 120, 99, 220, true);
    DBEditCliCgCodigo = campo(carteira, &DsCli, "DBEditCliCgCodigo", "cli_cg_codigo", "Grupo", 8, 124, 60);
    EditCgDes = texto(carteira, "EditCgDes", 120, 139, 220, true);
    DBEditCliRcaParCod = campo(carteira, &DsCli, "DBEditCliRcaParCod", "clircaparcod", "Representante", 8, 164, 60);
    EditRcaDes = texto(carteira, "EditRcaDes", 120, 179, 220, true);
    auto *visita = new TGroupBox(carteira, QStringLiteral("Visita Clientes"));
    visita->SetName(QStringLiteral("GBVisita"));
    visita->setGeometry(380, 4, 480, 110);
    // Each pair is the column of a visiting day and its caption. The loop below turns them into
    // DBCBVisita0 to DBCBVisita6.
    const char *const dias[][2] = {{"cli_ate_seg", "Seg"}, {"cli_ate_ter", "Ter"}, {"cli_ate_qua", "Qua"},
                                   {"cli_ate_qui", "Qui"}, {"cli_ate_sex", "Sex"}, {"cli_ate_sab", "Sab"},
                                   {"cli_ate_dom", "Dom"}};
    for (int i = 0; i < 7; ++i)
        DBCBVisita[i] = marca(visita, &DsCli, QStringLiteral("DBCBVisita%1").arg(i).toLatin1().constData(),
                              dias[i][0], dias[i][1], 8 + 56 * i, 18);
    CBVisitaTodos = new TCheckBox(visita, QStringLiteral("Todos"));
    CBVisitaTodos->SetName(QStringLiteral("CBVisitaTodos"));
    CBVisitaTodos->setGeometry(404, 18, 70, 20);
    // The visiting pattern group is narrowed after escolha, from 3 × 120 = 360 wide to the 460 the
    // geometry below sets, so all three choices stay on one row.
    RGTipoVisita = escolha(visita, "RGTipoVisita", QString(),
                           {QStringLiteral("Semanal"), QStringLiteral("Quinzenal Ímpar"),
                            QStringLiteral("Quinzenal Par")},
                           8, 50);
    RGTipoVisita->SetColumns(3);
    RGTipoVisita->setGeometry(8, 50, 460, 44);

    // The other-addresses tab uses plain edits. PainelEnderecos moves their values to and from
    // QueryCliEnd, and the grid below only displays the rows.
    QWidget *outros = Abas[2];
    // An empty title leaves out the caption, which is how the read-only name boxes share the row
    // of their code edit.
    auto linha = [outros](const char *nome, const char *titulo, int x, int y, int largura, bool somenteLeitura) {
        if (*titulo)
            rotulo(outros, titulo, x, y);
        return texto(outros, nome, x, y + 15, largura, somenteLeitura);
    };
    EditEndSeq = linha("EditEndSeq", "Sequencia", 8, 4, 60, false);
    EditEndTipo = linha("EditEndTipo", "Tipo", 72, 4, 30, false);
    EditEndRua = linha("EditEndRua", "Rua", 106, 4, 300, false);
    EditEndNro = linha("EditEndNro", "Nro", 410, 4, 60, false);
    EditEndBai = linha("EditEndBai", "Bairro", 474, 4, 200, false);
    EditEndInstituicao = linha("EditEndInstituicao", "Instituição", 8, 44, 300, false);
    EditEndLocCod = linha("EditEndLocCod", "Localidade", 312, 44, 60, false);
    EditEndLocDes = linha("EditEndLocDes", "", 400, 44, 200, true);
    EditEndMunCod = linha("EditEndMunCod", "Município", 8, 84, 70, false);
    EditEndMunDes = linha("EditEndMunDes", "", 104, 84, 200, true);
    EditEndMunUF = linha("EditEndMunUF", "", 308, 84, 30, true);
    EditEndCep = linha("EditEndCep", "CEP", 342, 84, 90, false);
    EditEndFone = linha("EditEndFone", "Fone", 436, 84, 120, false);
    EditEndInvestidor = linha("EditEndInvestidor", "Investidor", 560, 84, 200, false);
    // The grid is read-only, so an address row is changed only through the edits above it.
    DBGridCliEnd = new TDBGrid(outros);
    DBGridCliEnd->SetName(QStringLiteral("DBGridCliEnd"));
    DBGridCliEnd->setGeometry(8, 128, 860, 300);
    DBGridCliEnd->SetReadOnly(true);

    const auto prepara = kv::PreparaConsultaCache;
    // The three record queries are prepared from SQL looked up by their own names, and each gets
    // its delete statement. Only the address query also gets insert and modify statements, just
    // below.
    for (auto [query, atualizacao, fonte, nome] :
         {std::tuple{&QueryPar, &USPar, &DsPar, "QueryPar"}, std::tuple{&QueryCli, &UsCli, &DsCli, "QueryCli"},
          std::tuple{&QueryCliEnd, &UsCliEnd, &DsCliEnd, "QueryCliEnd"}}) {
        prepara(*query, *atualizacao, *fonte, nome, kv::SQLDadosCadastroCliente(QString::fromLatin1(nome)));
        atualizacao->DeleteSQL.SetText(kv::SQLExclusaoDadosCliente(QString::fromLatin1(nome)));
    }
    UsCliEnd.InsertSQL.SetText(kv::SQLInsercaoEnderecoCliente());
    UsCliEnd.ModifySQL.SetText(kv::SQLAlteracaoEnderecoCliente());
    DBGridCliEnd->SetDataSource(&DsCliEnd);

    // The lookups of the code fields; the "+" beside some opens their own
    // register.
    using kv::LookupCliente;
    // Each row gives the parent of the buttons, the code edit, the boxes the lookup fills and the
    // lookup kind. It also gives the search button's name and, when not null, the routine the "+"
    // button opens.
    const struct {
        QWidget *pai, *codigo;
        QList<QWidget *> alvos;
        LookupCliente consulta;
        const char *botao, *rotina;
    } buscas[] = {
        {cliente, DBEditParMunCod, {EditMunDes, EditMunUF}, LookupCliente::Municipio, "bbMun", nullptr},
        {entrega, DBEditCliMunCodEnt, {EditMunDesEnt, EditMunUFEnt}, LookupCliente::Municipio, "bbMunEnt", nullptr},
        {cobranca, DBEditCliMunCodCob, {EditMunDesCob, EditMunUFCob}, LookupCliente::Municipio, "bbMunCob", nullptr},
        {outros, EditEndMunCod, {EditEndMunDes, EditEndMunUF}, LookupCliente::Municipio, "bbEndMun", nullptr},
        {outros, EditEndLocCod, {EditEndLocDes}, LookupCliente::LocalidadeEndereco, "bbEndLoc", nullptr},
        {cliente, DBEditParPaisCod, {EditPaisDes}, LookupCliente::Pais, "bbPais", nullptr},
        {cliente, DBEditCliParCodM, {EditMatrizDes}, LookupCliente::Matriz, "bbMatriz", nullptr},
        {cliente, DBEditCliRaCod, {EditRaDes}, LookupCliente::RamoAtividade, "bbRa", "formra"},
        {carteira, DBEditCliLocCod, {EditLocDes}, LookupCliente::Localidade, "bbLoc", "formloc"},
        {carteira, DBEditCliAvCodigo, {EditAvDes}, LookupCliente::AreaVenda, "bbAv", "formarea_venda"},
        {carteira, DBEditCliPromParCod, {EditPromDes}, LookupCliente::Promotor, "bbProm", "formprom"},
        {carteira, DBEditCliCgCodigo, {EditCgDes}, LookupCliente::GrupoCliente, "bbCg", "formcliente_grupo"},
        {carteira, DBEditCliRcaParCod, {EditRcaDes}, LookupCliente::RCA, "bbRca", "formrca"},
        {GBRespAbas, DBEditRespAbas, {EditRespAbasDes}, LookupCliente::ResponsavelAbastecimento, "bbRespAbas", nullptr},
    };
    // Each search button is placed beside its code edit. Every lookup is recorded with its
    // provider in m_lookups, and its buttons are collected in m_botoesEdicao.
    for (const auto &b : buscas) {
        TButton *pesquisa = botao(b.pai, QString::fromLatin1(b.botao), QStringLiteral("..."), b.codigo);
        // The provider builds its statement on each request and only for types 1 and 2. Any other
        // type leaves sql as the caller passed it.
        const TProvedorSQL provedor = [consulta = b.consulta](QObject *, quint8 tipo, QString &sql) {
            if (tipo == 1 || tipo == 2)
                sql = kv::SQLLookupCliente(consulta, tipo);
        };
        new TCriadorLookup(b.codigo, b.alvos, pesquisa, provedor);
        m_lookups.emplace_back(b.codigo, provedor);
        m_botoesEdicao.push_back(pesquisa);
        if (b.rotina) {
            // The "+" button sits beside the search button and is named after it, for example
            // "bbRaMais" opens "formra".
            TButton *mais = botao(b.pai, QString::fromLatin1(b.botao) + QStringLiteral("Mais"), QStringLiteral("+"),
                                  pesquisa);
            mais->OnClick = [rotina = QString::fromLatin1(b.rotina)](TObject *) { AbrirRotina(rotina); };
            m_botoesEdicao.push_back(mais);
        }
    }
    // The table loop keeps no pointer to the supplier's search button, so it is found by its name.
    // If the "bbRespAbas" entry is renamed, this pointer becomes null.
    bbRespAbas = findChild<TButton *>(QStringLiteral("bbRespAbas"));
    RGRespAbas->OnClick = [this](TObject *s) { RGRespAbasClick(s); };
    CBVisitaTodos->OnClick = [this](TObject *s) { CBVisitaTodosClick(s); };
    // The double-click passes the trimmed address to AbreURL. The web address uses kind "H" and
    // the e-mail uses kind "E".
    DBEditParWww->OnDblClick = [this](TObject *) { AbreURL(DBEditParWww->Text().trimmed(), QStringLiteral("H")); };
    DBEditParEmail->OnDblClick = [this](TObject *) { AbreURL(DBEditParEmail->Text().trimmed(), QStringLiteral("E")); };
    // The company setting is read only once, here, so a change to it shows up only in a form
    // opened afterwards.
    const bool gado = kv::LeConfCadastroCliente(CodigoEmpresa).cabecasGado;
    LabelCabecasGado->SetVisible(gado);
    DBEditCliCabecasGado->SetVisible(gado);

    // This runs on every open of QueryPar, so the labels, display format, mask and change handler
    // are set again each time. With the display format, code 42 shows as "00000042".
    QueryPar.AfterOpen = [this](TDataSet *ds) {
        kv::RotulaCampos(ds, kObrigatoriosPar);
        ds->FieldByName(QStringLiteral("parcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        // The customer register keeps a CEP's eight digits.
        ds->FieldByName(QStringLiteral("parcep"))->SetEditMask(QStringLiteral("00.000\\-000;0;_"));
        // A document that is empty or just "*" is not checked. Any other value triggers
        // ValidaDocumentoCadastro against the customer query.
        ds->FieldByName(QStringLiteral("parcnpjcpf"))->OnChange = [this](TField *f) {
            const QString valor = f->AsString();
            if (!valor.isEmpty() && valor != QLatin1String("*"))
                ValidaDocumentoCadastro(&DsPar, &QueryCli);
        };
    };
    // Each customer field gets the index of its tab as its tag, taken from abaDoCampo, before the
    // required fields are labelled.
    QueryCli.AfterOpen = [](TDataSet *ds) {
        for (TField *f : ds->Fields())
            f->SetTag(abaDoCampo(f->FieldName()));
        kv::RotulaCampos(ds, kObrigatoriosCli);
        // The birth date uses the same mask as the partner's birth date edit on "Sócios".
        ds->FieldByName(QStringLiteral("clidnasc"))->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
        // Both address CEPs get the eight-digit mask of the partner's CEP.
        for (const char *cep : {"clicepent", "clicepcob"})
            ds->FieldByName(QString::fromLatin1(cep))->SetEditMask(QStringLiteral("00.000\\-000;0;_"));
    };
    QueryPar.OnNewRecord = [this](TDataSet *d) { QueryParNewRecord(d); };
    QueryPar.BeforePost = [this](TDataSet *d) { QueryParBeforePost(d); };
    QueryPar.AfterScroll = [this](TDataSet *d) { QueryParAfterScroll(d); };
    // Deleting a partner row always raises this exception, so the delete never reaches the
    // database.
    QueryPar.BeforeDelete = [](TDataSet *) {
        throw Exception(QStringLiteral("Exclusão Rejeitada. Não é possível excluir um parceiro!"));
    };
    // The customer row follows the partner row.
    kv::LigaPapelAoParceiro(QueryPar, QueryCli);
    QueryCli.OnNewRecord = [this](TDataSet *d) { QueryCliNewRecord(d); };
    QueryCli.BeforePost = [this](TDataSet *d) { QueryCliBeforePost(d); };
    QueryCli.AfterScroll = [this](TDataSet *d) { QueryCliAfterScroll(d); };
    DsCli.OnStateChange = [this](TDataSource *s) { DsCliStateChange(s); };

    // Nothing happens unless the customer row is being edited. Only an existing row (dsEdit) is
    // checked against being the head office of other customers. For example, a head office
    // switched to "Filial" gets the warning and goes back to index 0, and clista keeps its value.
    DBRGStatus->OnClick = [this](TObject *) {
        if (!kv::EmEdicao(&QueryCli))
            return;
        const bool filial = DBRGStatus->ItemIndex() == 1;
        if (filial && QueryCli.State() == dsEdit
            && kv::ClienteEhMatrizDeFilial(codigoCliente())) {
            Mensagem(QStringLiteral("Este cliente não pode ser filial, pois é matriz de outro cliente."), 8);
            DBRGStatus->SetItemIndex(0);
            return;
        }
        QueryCli.FieldByName(QStringLiteral("clista"))->SetAsString(filial ? QStringLiteral("F") : QStringLiteral("M"));
        DBEditCliParCodM->SetVisible(filial);
    };
    RGRepetirEndereco->OnClick = [this](TObject *) { RepetirEndereco(); };
    // Each CEP edit asks ConsultaCEP for its own address: 0 for the main address, 1 for delivery
    // and 2 for billing.
    DBEditParCep->OnExit = [this](TObject *) { ConsultaCEP(0); };
    DBEditCliCepEnt->OnExit = [this](TObject *) { ConsultaCEP(1); };
    DBEditCliCepCob->OnExit = [this](TObject *) { ConsultaCEP(2); };
    bbConsultar->OnClick = [this](TObject *s) { bbConsultarClick(s); };
    // The document, the registration, the two names, the street and the district all run the same
    // check when left.
    for (TDBEdit *e : {DBEditParCNPJCPF, DBEditParIERG, DBEditParDes, DBEditParFan, DBEditParRua, DBEditParBai})
        e->OnExit = [this](TObject *s) { ConfereDocumentoInscricao(s); };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // Escape while the partner row is being edited is used up here (k = 0), so the base handler
    // never sees it. The edit is cancelled only when Mensagem returns 6. Every other key goes to
    // TFormBase::FormKeyDown.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        if (k == VK_ESCAPE && kv::EmEdicao(&QueryPar)) {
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

    // The three privilege flags must be set here, because the registration below copies them.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    // montaDadosGerenciais reads this right to make guarded controls read-only, so it has to be
    // set first.
    AlteraDadoGerencial = ModeloPrivAcaoUsuario::AlteraDadoGerencialCliente();
    montaDadosGerenciais();
    // montaListas also builds the references tab, through montaReferencias.
    montaListas();
    // The consultation tab lives on Abas[7] and writes to status panel 2. Its QueryEstCli is
    // handed to the registration just below.
    Consulta = std::make_unique<kv::AbaConsultaCliente>(Abas[7], this, StatusBar1->Panels(2));

    kv::CadastroAberto aberto;
    aberto.cadastro = kv::CadastroParceiro::Cliente;
    aberto.form = this;
    aberto.papel = &DsCli;
    aberto.incluir = PodeIncluir;
    aberto.excluir = PodeExcluir;
    aberto.alterar = PodeAlterar;
    // These callbacks read the status and situation groups only when called, so the values reflect
    // the screen at that moment.
    aberto.ItemStatus = [this] { return DBRGStatus->ItemIndex(); };
    aberto.ItemSituacao = [this] { return CliRGSituacao->ItemIndex(); };
    // FocaMatriz switches to the first tab before setting focus, since the Matriz edit lives
    // there.
    aberto.FocaMatriz = [this] {
        PageControl1->SetActivePageIndex(0);
        DBEditCliParCodM->setFocus();
    };
    // The sub-tables the sales data module keeps for the customer are saved
    // with it (those still closed are left alone).
    if (DMVen) {
        aberto.QueryCliSoc = &DMVen->QueryCliSoc;
        aberto.QueryCliR = &DMVen->QueryCliR;
        aberto.QueryCliBan = &DMVen->QueryCliBan;
        aberto.QueryCliRCA = &DMVen->QueryCliRCA;
        aberto.QueryCliTC = &DMVen->QueryCliTC;
        aberto.QueryCliPCred = &DMVen->QueryCliPCred;
    }
    // Consulta was created a few lines above, so its query exists when its address is taken.
    aberto.QueryEstCli = &Consulta->QueryEstCli;
    aberto.LivroPrecoEstCli = &m_livroEstCli;
    kv::RegistraCadastroParceiro(aberto);

    // The datasets open only after their events, tags and registration are in place, so each
    // AfterOpen and AfterScroll handler runs on the first rows.
    QueryPar.Open();
    QueryCli.Open();
    QueryCliEnd.Open();

    // The panel is built after QueryCliEnd is open, because FieldByName needs the fields of an
    // open dataset.
    PainelEnderecos = std::make_unique<TPainelGRID>(DBGridCliEnd);
    auto end = [this](const char *nome) { return QueryCliEnd.FieldByName(QString::fromLatin1(nome)); };
    // The sequence edit is the key of an address row.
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
    // Before an address row is saved, six edits are checked in order, and the first empty one
    // throws with its field. With the street and district both empty, for example, only "Informe a
    // Rua" is raised. The number, CEP, phone and investor may stay empty.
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
    // The state handler is called once by hand so the controls match the dataset's state before
    // any change of state happens.
    DsCliStateChange(&DsCli);
}

// Builds the "Dados Gerenciais" tab. Every data control is recorded with whether it is guarded by
// the special right. Guarded ones go into ControlesGerenciais and become read-only without
// AlteraDadoGerencial. Their lookup buttons are collected in m_botoesGerenciais.
void TFormCli::montaDadosGerenciais()
{
    QWidget *g = Abas[4];
    // Edits are created without a data source and bound to DsCli afterwards, so the operation code
    // can be bound and then locked on its own.
    auto campo = [g](const char *nome, const char *coluna, const char *titulo, int x, int y, int largura) {
        rotulo(g, titulo, x, y);
        return kv::EditDoCampo(g, nullptr, nome, coluna, x, y + 15, largura);
    };
    // Every data control of the tab, with whether the special right guards it.
    std::vector<std::pair<QWidget *, bool>> controles;
    auto edit = [&](const char *nome, const char *coluna, const char *titulo, int x, int y, int largura, bool guardado) {
        TDBEdit *e = campo(nome, coluna, titulo, x, y, largura);
        e->SetDataSource(&DsCli);
        controles.emplace_back(e, guardado);
        return e;
    };
    // Check boxes are bound to DsCli on creation and recorded like the edits.
    auto caixa = [&](const char *nome, const char *coluna, const char *titulo, int x, int y, bool guardado) {
        TDBCheckBox *c = marca(g, &DsCli, nome, coluna, titulo, x, y);
        controles.emplace_back(c, guardado);
        return c;
    };

    caixa("DBCBCliUsaJurosDesc", "cli_usa_juros_desc", "Usa Desc/juros", 8, 20, false);
    DBEditCliPvDesc = edit("DBEditCliPvDesc", "cli_pv_desc", "Desconto (%)", 130, 4, 70, false);
    DBEditCliPvJuros = edit("DBEditCliPvJuros", "cli_pv_juros", "Juros(%)", 206, 4, 70, false);
    DBEditCliPercBonTroca =
        edit("DBEditCliPercBonTroca", "cli_perc_bon_troca_pv", "% Bonif/Troca por Pedido", 282, 4, 130, false);
    // From the maximum term onwards, most billing values are guarded. The discount, interest and
    // bonus fields before them are not.
    DBEditCliPz = edit("DBEditCliPz", "clipz", "Prazo Máximo p/ Venda", 418, 4, 120, true);
    edit("DBEditCliDespBol", "clidespbol", "Desp.Boleto", 544, 4, 80, true);
    edit("DBEditCliPercDescPontual", "cli_perc_desc_pontual_bol", "%Desc.Pontual.Boleto", 630, 4, 120, true);
    edit("DBEditCliODesp", "cliodesp", "Outras Desp", 756, 4, 80, true);

    edit("DBEditCliValorMinBol", "cli_valorminbol", "Vl.Mín Boleto", 8, 44, 90, true);
    edit("DBEditCliValorMinPed", "cli_valorminped", "Vl.Mín Pedido", 104, 44, 90, true);
    DBEditCliPlanoPagamento = edit("DBEditCliPlanoPagamento", "cli_plano_pagamento", "Plano de Pagamento", 200, 44, 50, true);
    EditPlanoPagamentoDes = texto(g, "EditPlanoPagamentoDes", 300, 59, 160, true);
    DBEditCliBenefCod = edit("DBEditCliBenefCod", "clibenefcod", "Benefício", 466, 44, 50, true);
    EditBenefDes = texto(g, "EditBenefDes", 544, 59, 120, true);
    DBEditCliCliCartCod = edit("DBEditCliCliCartCod", "cliclicartcod", "Carteira", 670, 44, 50, true);
    EditCliCartDes = texto(g, "EditCliCartDes", 748, 59, 120, true);

    // The operation is chosen in its search only.
    DBEditCliOpnfCod = campo("DBEditCliOpnfCod", "cliopnfcod", "Operação da Nota Fiscal", 8, 84, 50);
    DBEditCliOpnfCod->SetDataSource(&DsCli);
    DBEditCliOpnfCod->SetReadOnly(true);
    EditOpnfDes = texto(g, "EditOpnfDes", 86, 99, 240, true);
    edit("DBEditCliPercFin", "cli_perc_fin", "% Desc.Financeiro", 340, 84, 100, true);
    // This data-aware group stores "N" for the first choice and "P" for the second in
    // cli_tipo_perc_fin. It is not listed in controles, so the special right does not restrict it.
    DBRGTipoPercFin = new TDBRadioGroup(g, QStringLiteral("Tipo Desc.Financeiro"));
    DBRGTipoPercFin->SetName(QStringLiteral("DBRGTipoPercFin"));
    DBRGTipoPercFin->SetItems({QStringLiteral("Nota"), QStringLiteral("Produtos")});
    DBRGTipoPercFin->SetValues({QStringLiteral("N"), QStringLiteral("P")});
    DBRGTipoPercFin->SetColumns(2);
    DBRGTipoPercFin->setGeometry(446, 84, 200, 40);
    DBRGTipoPercFin->SetDataSource(&DsCli);
    DBRGTipoPercFin->SetDataField(QStringLiteral("cli_tipo_perc_fin"));
    caixa("DBCBCliCalcDebCred", "clicalcdebcred", "Calcula Débito/Crédito", 660, 99, false);

    // The block flag is guarded, but its date is not.
    DBCBCliBloq = caixa("DBCBCliBloq", "clibloq", "Bloqueado", 8, 144, true);
    edit("DBEditCliBloqD", "clibloqd", "Data Bloqueio", 110, 128, 90, false);
    rotulo(g, "Obs", 206, 128);
    // The blocking note built in the constructor on this same tab is moved beside the block flag
    // and shown.
    EditBloqObs->setParent(g);
    EditBloqObs->setGeometry(206, 143, 300, 22);
    EditBloqObs->show();
    DBCBCliBloqAuto = caixa("DBCBCliBloqAuto", "clibloqauto", "Bloqueio Automático", 512, 144, true);
    DBCBCliNegociacao = caixa("DBCBCliNegociacao", "clinegociacao", "Em Negociação", 668, 144, true);
    edit("DBEditCliDtNegociacao", "clidtnegociacao", "Data Negociação", 790, 128, 90, false);

    auto *limite = new TGroupBox(g, QStringLiteral("Limite de Crédito"));
    limite->SetName(QStringLiteral("GBLimite"));
    limite->setGeometry(8, 170, 420, 62);
    // The limit value is guarded. Its registration date is not, and its due date is.
    DBEditCliLim = kv::EditDoCampo(limite, &DsCli, "DBEditCliLim", "clilim", 8, 32, 90);
    rotulo(limite, "Valor", 8, 16);
    controles.emplace_back(DBEditCliLim, true);
    rotulo(limite, "Valor Disponível", 104, 16);
    EditLimDisp = texto(limite, "EditLimDisp", 104, 32, 100, true);
    rotulo(limite, "Dt.Registro", 210, 16);
    controles.emplace_back(kv::EditDoCampo(limite, &DsCli, "DBEditCliLimD", "clilimd", 210, 32, 95), false);
    rotulo(limite, "Dt.Venc", 312, 16);
    controles.emplace_back(kv::EditDoCampo(limite, &DsCli, "DBEditCliLimDVenc", "clilimdvenc", 312, 32, 95), true);

    auto *nfe = new TGroupBox(g, QStringLiteral("NFE"));
    nfe->SetName(QStringLiteral("GBNFE"));
    nfe->setGeometry(436, 170, 260, 62);
    // Both invoice printing options are guarded.
    controles.emplace_back(
        marca(nfe, &DsCli, "DBCBCliImprimeParcelas", "cliimprimeparcelasdanfe", "Imprime Parcelas no DANFE", 8, 16),
        true);
    controles.emplace_back(marca(nfe, &DsCli, "DBCBCliImprimeDataHora", "cliimprimedatahorasaidadanfe",
                                 "Imprime Data/Hora de Saída no DANFE", 8, 38),
                           true);
    // This option is read-only whatever the rights and is not guarded.
    TDBCheckBox *remessa = caixa("DBCBCliUsaMultaRemessa", "cli_usa_multa_remessa", "Envia Juros e Multa na Remessa",
                                 704, 190, false);
    remessa->SetReadOnly(true);

    auto *mensalidade = new TGroupBox(g, QStringLiteral("Mensalidade"));
    mensalidade->SetName(QStringLiteral("GBMensalidade"));
    mensalidade->setGeometry(8, 236, 330, 60);
    const char *const mensal[][3] = {{"DBEditCliDiaVenc", "clidiavenc", "Dia do vencimento"},
                                     {"DBEditCliQtdeLicencas", "cliqtdelicencas", "Qtde. Licenças"},
                                     {"DBEditCliQtdeRCAs", "cliqtdercas", "Qtde. RCAs"}};
    // The three subscription fields sit 106 pixels apart, at x = 8, 114 and 220, and none are
    // guarded.
    for (int i = 0; i < 3; ++i) {
        rotulo(mensalidade, mensal[i][2], 8 + 106 * i, 16);
        controles.emplace_back(
            kv::EditDoCampo(mensalidade, &DsCli, mensal[i][0], mensal[i][1], 8 + 106 * i, 32, 90), false);
    }

    // Only guarded controls are collected. For an edit or check box, read-only is fixed here from
    // the right.
    for (const auto &[controle, guardado] : controles)
        if (guardado) {
            ControlesGerenciais.push_back(controle);
            // Read-only without the right, whatever the record's state.
            if (auto *e = qobject_cast<TDBEdit *>(controle))
                e->SetReadOnly(!AlteraDadoGerencial);
            else if (auto *c = qobject_cast<TDBCheckBox *>(controle))
                c->SetReadOnly(!AlteraDadoGerencial);
        }

    // Lookups of the guarded codes: their buttons need the right too.
    using kv::LookupCliente;
    // Each row gives the guarded code edit, its description box, the lookup kind and the button's
    // name. Every button built from this table goes to m_botoesGerenciais.
    const struct {
        QWidget *codigo;
        TEdit *descricao;
        LookupCliente consulta;
        const char *botao;
    } buscas[] = {
        {DBEditCliPlanoPagamento, EditPlanoPagamentoDes, LookupCliente::PlanoPagamento, "bbPlanoPagamento"},
        {DBEditCliBenefCod, EditBenefDes, LookupCliente::Beneficio, "bbBenef"},
        {DBEditCliCliCartCod, EditCliCartDes, LookupCliente::CarteiraCliente, "bbCliCart"},
        {DBEditCliOpnfCod, EditOpnfDes, LookupCliente::Operacao, "bbOpnf"},
    };
    for (const auto &b : buscas) {
        TButton *pesquisa = botao(g, QString::fromLatin1(b.botao), QStringLiteral("..."), b.codigo);
        const TProvedorSQL provedor = provedorCliente(b.consulta);
        new TCriadorLookup(b.codigo, {b.descricao}, pesquisa, provedor);
        // The operation's lookup is left out of m_lookups. It is reached only through its search
        // button.
        if (b.codigo != DBEditCliOpnfCod)
            m_lookups.emplace_back(b.codigo, provedor);
        m_botoesGerenciais.push_back(pesquisa);
    }
    // The operation's button is the last row of the table, and the loop pushes one button per row.
    // So back() is that button, and it is taken before maisPlano is added.
    bbOpnf = m_botoesGerenciais.back();
    // m_botoesGerenciais[0] is the payment plan's button because the plan is the table's first row
    // and this is the first method to push onto that list.
    TButton *maisPlano = botao(g, QStringLiteral("bbPlanoPagamentoMais"), QStringLiteral("+"), m_botoesGerenciais[0]);
    maisPlano->OnClick = [](TObject *) { AbrirRotina(QStringLiteral("formpp")); };
    m_botoesGerenciais.push_back(maisPlano);
}

void TFormCli::montaListas()
{
    // Collection types, special plans and the price book per company on
    // "Dados Gerenciais"; the partners on "Sócios"; the alternative
    // representatives on "Dados da Carteira".
    auto grupo = [](QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura, int altura) {
        auto *g = new TGroupBox(pai, QString::fromUtf8(titulo));
        g->SetName(QString::fromLatin1(nome));
        g->setGeometry(x, y, largura, altura);
        return g;
    };
    constexpr auto &grade = kv::GradeEm;
    auto linha = [](QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura) {
        if (*titulo)
            rotulo(pai, titulo, x, y);
        return texto(pai, nome, x, y + 15, largura, false);
    };
    // A lookup whose rotina is not null goes to m_botoesGerenciais, and one whose rotina is null
    // goes to m_botoesEdicao. A non-empty rotina also adds a "+" button that opens it. Both calls
    // in this method pass a routine.
    auto lookup = [this](QWidget *pai, TEdit *codigo, TEdit *descricao, const char *nomeBotao, TProvedorSQL provedor,
                         const char *rotina) {
        TButton *pesquisa = botao(pai, QString::fromLatin1(nomeBotao), QStringLiteral("..."), codigo);
        auto *l = new TCriadorLookup(codigo, {descricao}, pesquisa, provedor);
        m_lookups.emplace_back(codigo, provedor);
        std::vector<TButton *> &botoes = rotina ? m_botoesGerenciais : m_botoesEdicao;
        botoes.push_back(pesquisa);
        if (rotina && *rotina) {
            TButton *mais = botao(pai, QString::fromLatin1(nomeBotao) + QStringLiteral("Mais"), QStringLiteral("+"),
                                  pesquisa);
            mais->OnClick = [r = QString::fromLatin1(rotina)](TObject *) { AbrirRotina(r); };
            botoes.push_back(mais);
        }
        return l;
    };
    // Without the sales data module the three grids are built with no data source.
    TDataSource *fonteTC = DMVen ? &DMVen->DsCliTC : nullptr;
    TDataSource *fonteSoc = DMVen ? &DMVen->DsCliSoc : nullptr;
    TDataSource *fonteRCA = DMVen ? &DMVen->DsCliRCA : nullptr;

    // Collection types in their order of preference.
    QWidget *gerenciais = Abas[4];
    QWidget *g = grupo(gerenciais, "GBTiposCobranca", "Tipos de Cobrança", 344, 236, 264, 200);
    EditTCCod = linha(g, "EditTCCod", "Código", 8, 14, 50);
    EditTCDes = texto(g, "EditTCDes", 86, 29, 120, true);
    EditTCSeq = linha(g, "EditTCSeq", "Sequência", 212, 14, 44);
    TCriadorLookup *tc = lookup(g, EditTCCod, EditTCDes, "bbTC",
                                provedorCliente(kv::LookupCliente::TipoCobranca),
                                "formtc");
    DBGridCliTC = grade(g, "DBGridCliTC", fonteTC, 8, 56, 248, 136,
                        {{"clitcseq", "Sequência"}, {"clitctccod", "Código"}, {"CliTCTCDes", "Descrição"}});
    // The collection-type panel is keyed by the code column. The description is cleared with the
    // code, and the sequence edit is the control that saves a row.
    PainelTC = std::make_unique<kv::PainelListaCliente>(DBGridCliTC, EditTCCod, QStringLiteral("clitctccod"));
    PainelTC->DefinirLookup(tc);
    PainelTC->AdicionarLimpo(EditTCDes);
    PainelTC->AdicionarCampo(EditTCSeq, QStringLiteral("clitcseq"));
    PainelTC->DefinirGravar(EditTCSeq);
    PainelTC->AdicionarChecagem(EditTCCod, QStringLiteral("Informe o código."));
    PainelTC->AdicionarChecagem(EditTCSeq, QStringLiteral("Informe a sequência."));
    // The sequence takes only keys that SoNumero lets through.
    EditTCSeq->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // The code and sequence are parsed with toInt, so text that is not a number is saved as 0.
    PainelTC->OnGravarLinha = [this] {
        kv::GravaTipoCobranca(PainelTC->Fonte(), codigoCliente(), EditTCCod->Text().trimmed().toInt(),
                              EditTCSeq->Text().trimmed().toInt());
    };
    // After a change, the list is reloaded with clitcseq passed for both of RecarregaLista's
    // column arguments.
    PainelTC->OnListaAlterada = [this] {
        if (PainelTC->Fonte())
            RecarregaLista(PainelTC->Fonte(), QStringLiteral("clitcseq"), QStringLiteral("clitcseq"));
    };

    // Special payment plans, stamped with who inserted or changed them.
    g = grupo(gerenciais, "GBPlanosEspeciais", "Planos de Pagamento Especiais", 614, 236, 266, 200);
    EditPlPgCod = linha(g, "EditPlPgCod", "Plano", 8, 14, 50);
    EditPlPgDes = texto(g, "EditPlPgDes", 86, 29, 110, true);
    bbPlPgConfirma = new TButton(g, QStringLiteral("OK"));
    bbPlPgConfirma->SetName(QStringLiteral("bbPlPgConfirma"));
    bbPlPgConfirma->setGeometry(226, 29, 34, 22);
    TCriadorLookup *plano = lookup(
        g, EditPlPgCod, EditPlPgDes, "bbPlPg",
        provedorCliente(kv::LookupCliente::PlanoEspecial),
        "formpp");
    // The special plans use their own cached query. Its updates go to table cliplpg and are keyed
    // by customer and plan.
    kv::PreparaConsultaCache(QueryCliPlPg, UsCliPlPg, DsCliPlPg, "QueryCliPlPg",
                             kv::SQLDadosCadastroCliente(QStringLiteral("QueryCliPlPg")));
    kv::DefineAtualizacao(UsCliPlPg, QStringLiteral("cliplpg"),
                          {QStringLiteral("cliplpgcliparcod"), QStringLiteral("cliplpgplpgcod"),
                           QStringLiteral("cliplpgcadusuparcod"), QStringLiteral("cliplpgcadhorario"),
                           QStringLiteral("cliplpgaltusuparcod"), QStringLiteral("cliplpgalthorario"),
                           QStringLiteral("cliplpgacao")},
                          {QStringLiteral("cliplpgcliparcod"), QStringLiteral("cliplpgplpgcod")});
    // The plan description is a 40-character calculated field, refilled from the plan code on
    // every calculation.
    QueryCliPlPg.AddField(QStringLiteral("plpgdes"), ftString, fkCalculated, 40);
    QueryCliPlPg.OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("plpgdes"))
            ->SetAsString(kv::DescricaoPlanoCliente(ds->FieldByName(QStringLiteral("cliplpgplpgcod"))->Value()));
    };
    DBGridCliPlPg = grade(g, "DBGridCliPlPg", &DsCliPlPg, 8, 56, 250, 136,
                          {{"cliplpgplpgcod", "Plano"}, {"plpgdes", "Descrição"}, {"cliplpgacao", "Ação"}});
    PainelPlPg = std::make_unique<kv::PainelListaCliente>(DBGridCliPlPg, EditPlPgCod, QStringLiteral("cliplpgplpgcod"));
    PainelPlPg->DefinirLookup(plano);
    PainelPlPg->AdicionarLimpo(EditPlPgDes);
    PainelPlPg->DefinirGravar(bbPlPgConfirma);
    PainelPlPg->AdicionarChecagem(EditPlPgCod, QStringLiteral("Informe o plano de pagamento."));
    // Loading values on change is turned off for this panel, and the panel saves only through the
    // OK button.
    PainelPlPg->CarregaAoAlterar = false;
    // A new row stamps the insert user and time, while a changed row stamps the change user and
    // time. Editing a plan leaves its insert stamps as they were. The action text says which of
    // the two happened.
    PainelPlPg->OnPreencher = [this](TDataSet *ds, bool novo) {
        auto f = [ds](const char *nome) { return ds->FieldByName(QString::fromLatin1(nome)); };
        f("cliplpgcliparcod")->SetAsInteger(codigoCliente());
        const char *usuario = novo ? "cliplpgcadusuparcod" : "cliplpgaltusuparcod";
        const char *horario = novo ? "cliplpgcadhorario" : "cliplpgalthorario";
        f(usuario)->SetAsInteger(CodigoUsuario);
        f(horario)->SetAsDateTime(DataHoraServidor());
        f("cliplpgacao")->SetAsString(novo ? QStringLiteral("Insercao de plano") : QStringLiteral("Alteracao de plano"));
    };

    // Price book per company.
    g = grupo(gerenciais, "GBLivroEmpresa", "Livro por Empresa", 8, 300, 330, 136);
    // The price book query is built here by hand: first parameter 0, cached updates, and a
    // calculated two-letter state from the book code.
    QueryCliLp.SetName(QStringLiteral("QueryCliLp"));
    QueryCliLp.SetDatabase(vuzov);
    QueryCliLp.SQL.SetText(kv::SQLDadosCadastroCliente(QStringLiteral("QueryCliLp")));
    QueryCliLp.Params[0].SetAsInteger(0);
    QueryCliLp.SetCachedUpdates(true);
    QueryCliLp.AddField(QStringLiteral("lpuf"), ftString, fkCalculated, 2);
    QueryCliLp.OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("lpuf"))
            ->SetAsString(kv::UFDoLivroCliente(ds->FieldByName(QStringLiteral("lpcod"))->Value()));
    };
    // Tag 3 is the index of "Dados da Carteira", the same tab abaDoCampo gives the portfolio
    // columns.
    QueryCliLp.AfterOpen = [](TDataSet *ds) {
        // A refused book sends the user to the portfolio tab.
        ds->FieldByName(QStringLiteral("lpcod"))->SetTag(3);
        ds->FieldByName(QStringLiteral("lpcod"))->SetDisplayLabel(QStringLiteral("Cód.Livro"));
    };
    DsCliLp.SetDataSet(&QueryCliLp);
    // AutoEdit is off, so a row goes into editing only through the grid's own code paths.
    DsCliLp.AutoEdit = false;
    DBGridLivros = grade(g, "DBGridLivros", &DsCliLp, 8, 18, 314, 110,
                         {{"empparcod", "Cód.Emp"}, {"parfan", "Empresa"}, {"lpcod", "Cód.Livro"}, {"lpdes", "Livro"},
                          {"lpuf", "UF"}});
    // Only column 2, the book code, can be typed in.
    for (int i = 0; i < DBGridLivros->ColumnCount(); ++i)
        DBGridLivros->Columns(i)->SetReadOnly(i != 2);
    // The book code is remembered when a column is entered, so DBGridLivrosColExit has the value
    // from before the edit.
    DBGridLivros->OnColEnter = [this](TObject *) {
        if (QueryCliLp.Active())
            m_livroAntes = QueryCliLp.FieldByName(QStringLiteral("lpcod"))->AsString();
    };
    DBGridLivros->OnColExit = [this](TObject *s) { DBGridLivrosColExit(s); };
    // Space searches the books of the row's company for the delivery state;
    // Enter goes on to the next column that may be typed.
    DBGridLivros->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            EnterGrade(DBGridLivros, k);
            return;
        }
        if (k != QChar(u' ') || DBGridLivros->SelectedField() != QueryCliLp.FieldByName(QStringLiteral("lpcod")))
            return;
        k = QChar();
        // The search needs the delivery municipality. A code of 0 or less stops with a warning
        // before any search.
        const int municipio = QueryCli.FieldByName(QStringLiteral("climuncodent"))->AsInteger();
        if (municipio <= 0) {
            Mensagem(QStringLiteral("Primeiro selecione o município de entrega."), 8);
            return;
        }
        // When a book is picked, the row is posted if it was being edited, and its code becomes
        // the new remembered value.
        if (LocalizaGrade(DBGridLivros, {QueryCliLp.FieldByName(QStringLiteral("lpdes"))},
                          kv::SQLLookupCliente(kv::LookupCliente::LivroEmpresa, 2, contextoLivros(municipio)),
                          false, true)) {
            if (kv::EmEdicao(&QueryCliLp))
                QueryCliLp.Post();
            m_livroAntes = QueryCliLp.FieldByName(QStringLiteral("lpcod"))->AsString();
        }
    };
    // The books are checked on leaving the grid only while the customer row is being edited. A
    // failed check is shown as a message instead of being raised, so the focus still leaves.
    DBGridLivros->OnExit = [this](TObject *) {
        if (!kv::EmEdicao(&QueryCli))
            return;
        try {
            kv::ConfereLivrosEmpresa(&QueryCliLp);
        } catch (const TExcecaoDataSet &e) {
            Mensagem(e.Message(), 4);
        }
    };
    // A book-less company in red.
    DBGridLivros->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        const QVariant livro =
            QueryCliLp.ValueAt(DBGridLivros->DrawingRecNo(), QueryCliLp.FieldByName(QStringLiteral("lpcod")));
        DesenhaCelula(DBGridLivros, livro.isNull() || livro.toInt() <= 0 ? clRed : clBlack, r, this, s, c);
    };

    // Alternative representatives: never the main one, only active ones.
    QWidget *carteira = Abas[3];
    g = grupo(carteira, "GBVendedoresAlternativos", "Vendedores Alternativos", 380, 120, 480, 200);
    EditRCAAltCod = linha(g, "EditRCAAltCod", "Código", 8, 14, 60);
    EditRCAAltDes = texto(g, "EditRCAAltDes", 96, 29, 260, true);
    // The representative being excluded is read from the customer row on every request, and it is
    // 0 when QueryCli is closed.
    const TProvedorSQL alternativos = [this](QObject *, quint8 tipo, QString &sql) {
        // The main representative is never an alternative one.
        kv::ContextoLookupCliente c;
        c.rcaPrincipal = QueryCli.Active() ? QueryCli.FieldByName(QStringLiteral("clircaparcod"))->AsInteger() : 0;
        if (tipo == 1 || tipo == 2)
            sql = kv::SQLLookupCliente(kv::LookupCliente::RCAAlternativo, tipo, c);
    };
    bbRCAAlt = botao(g, QStringLiteral("bbRCAAlt"), QStringLiteral("..."), EditRCAAltCod);
    // This lookup is kept in its own member and is not added to m_lookups.
    m_lookupRCAAlt = new TCriadorLookup(EditRCAAltCod, {EditRCAAltDes}, bbRCAAlt, alternativos);
    m_botoesEdicao.push_back(bbRCAAlt);
    // A representative is saved only when the search reports that a choice was made.
    bbRCAAlt->OnClick = [this](TObject *s) {
        if (m_lookupRCAAlt->ExecutarLookup(s))
            GravaRCAAlternativo();
    };
    // Enter is used up and saves the typed code at once.
    EditRCAAltCod->OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_RETURN) {
            k = 0;
            GravaRCAAlternativo();
        }
    };
    // Only Enter or the search take a representative; leaving the code
    // does nothing (the search itself moves the focus on).
    EditRCAAltCod->OnExit = [](TObject *) {};
    // The alternative representatives grid shows code and name from the sales module's source, or
    // nothing without it.
    DBGridCliRCA = grade(g, "DBGridCliRCA", fonteRCA, 8, 56, 464, 136,
                         {{"clircarcaparcod", "Código"}, {"CliRCAParDes", "Vendedor"}});

    // Partners and shareholders.
    QWidget *socios = Abas[5];
    EditSocCPF = linha(socios, "EditSocCPF", "CPF", 8, 4, 120);
    EditSocDes = linha(socios, "EditSocDes", "Sócio", 134, 4, 300);
    rotulo(socios, "Dt.Nasc", 440, 4);
    // The birth date edit uses the same date mask as the customer's birth date field.
    EditSocDNasc = new TMaskEdit(socios);
    EditSocDNasc->SetName(QStringLiteral("EditSocDNasc"));
    EditSocDNasc->setGeometry(440, 19, 90, 22);
    EditSocDNasc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    DBGridCliSoc = grade(socios, "DBGridCliSoc", fonteSoc, 8, 50, 600, 300,
                         {{"clisoccpf", "CPF"}, {"clisocdes", "Sócio"}, {"clisocdnasc", "Dt.Nasc"}});
    PainelSoc = std::make_unique<kv::PainelListaCliente>(DBGridCliSoc, EditSocCPF, QStringLiteral("clisoccpf"));
    // Partners are keyed by the CPF's digits only, so "111.222.333-44" is looked up as
    // "11122233344".
    PainelSoc->Chave = [](const QString &texto) { return QVariant(SoDigitos(texto)); };
    PainelSoc->AdicionarCampo(EditSocDes, QStringLiteral("clisocdes"));
    PainelSoc->AdicionarCampo(EditSocDNasc, QStringLiteral("clisocdnasc"));
    // Leaving the date edit is what saves a partner row.
    PainelSoc->DefinirGravar(EditSocDNasc);
    // The CPF check counts digits, so an edit holding only punctuation still fails.
    PainelSoc->AdicionarChecagem(EditSocCPF, QStringLiteral("Informe o CPF do Sócio."),
                                 [this] { return !SoDigitos(EditSocCPF->Text()).isEmpty(); });
    PainelSoc->AdicionarChecagem(EditSocDes, QStringLiteral("Informe o nome do Sócio."));
    // The typed date completed and checked (ValidaData shows its warning).
    PainelSoc->AdicionarChecagem(EditSocDNasc, QString(), [this] {
        // A date with no digits passes as empty. Otherwise the date is completed, written back
        // into the edit, and then validated.
        if (SoDigitos(EditSocDNasc->Text()).isEmpty())
            return true;
        const QString data = FormataData(EditSocDNasc->Text());
        EditSocDNasc->SetText(data);
        return ValidaData(data);
    });
    // The CPF checked by the published rule when left: shown formatted, or
    // refused and emptied.
    EditSocCPF->OnExit = [this](TObject *) {
        // An empty CPF is left without a check.
        if (SoDigitos(EditSocCPF->Text()).isEmpty())
            return;
        // Only a CPF that passes with kind "F" leads the panel to look for an existing row with
        // the same key.
        if (ValidaDocumentoEdit(EditSocCPF, QStringLiteral("F")))
            PainelSoc->VerificarExistente();
    };
    EditSocCPF->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // References are built last, after every other list.
    montaReferencias();
}

// Builds the "Referências" tab: commercial and personal references, bank references and credit
// protections. Each uses plain edits tied to a grid through a PainelListaCliente. The grids read
// the sales module's sources when it exists.
void TFormCli::montaReferencias()
{
    QWidget *refs = Abas[6];
    auto grupo = [](QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura, int altura) {
        auto *g = new TGroupBox(pai, QString::fromUtf8(titulo));
        g->SetName(QString::fromLatin1(nome));
        g->setGeometry(x, y, largura, altura);
        return g;
    };
    auto linha = [](QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura) {
        rotulo(pai, titulo, x, y);
        return texto(pai, nome, x, y + 15, largura, false);
    };
    // Date fields are 84-pixel mask edits with the form's date mask, placed below their caption.
    auto data = [](QWidget *pai, const char *nome, const char *titulo, int x, int y) {
        rotulo(pai, titulo, x, y);
        auto *e = new TMaskEdit(pai);
        e->SetName(QString::fromLatin1(nome));
        e->setGeometry(x, y + 15, 84, 22);
        e->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
        return e;
    };
    constexpr auto &grade = kv::GradeEm;

    // Commercial and personal references.
    QWidget *g = grupo(refs, "GBReferencias", "Comerciais / Pessoais", 4, 4, 872, 200);
    EditRefNum = linha(g, "EditRefNum", "Número", 8, 14, 50);
    EditRefNum->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    RGRefTipo = new TRadioGroup(g, QStringLiteral("Tipos de Referência"));
    RGRefTipo->SetName(QStringLiteral("RGRefTipo"));
    RGRefTipo->SetItems({QStringLiteral("Comercial"), QStringLiteral("Pessoal")});
    RGRefTipo->SetColumns(2);
    RGRefTipo->setGeometry(64, 14, 190, 38);
    EditRefLocal = linha(g, "EditRefLocal", "Local", 260, 14, 200);
    EditRefFone = linha(g, "EditRefFone", "Fone", 466, 14, 100);
    EditRefContato = linha(g, "EditRefContato", "Informante/ Contato", 572, 14, 180);
    EditRefCel = linha(g, "EditRefCel", "Celular", 758, 14, 100);
    EditRefCliDesde = data(g, "EditRefCliDesde", "Cliente Desde:", 8, 54);
    EditRefMaiorCompra = linha(g, "EditRefMaiorCompra", "Maior Compra", 98, 54, 90);
    EditRefUltCompra = data(g, "EditRefUltCompra", "Ult. Compra", 194, 54);
    EditRefFormaPag = linha(g, "EditRefFormaPag", "Forma de Pagamento", 284, 54, 160);
    EditRefLimite = linha(g, "EditRefLimite", "Limite", 450, 54, 90);
    EditRefMediaAtraso = linha(g, "EditRefMediaAtraso", "Média Atraso", 546, 54, 80);
    EditRefEmail = linha(g, "EditRefEmail", "E-mail", 632, 54, 226);
    EditRefObs = linha(g, "EditRefObs", "Observação", 8, 94, 850);
    TDataSource *fonteR = DMVen ? &DMVen->DsCliR : nullptr;
    DBGridCliR = grade(g, "DBGridCliR", fonteR, 8, 136, 856, 58,
                       {{"clircod", "Cod"}, {"clirtipo", "Tipo"}, {"clirlocal", "Local"}, {"clirfone", "Fone"},
                        {"clircontato", "Informante/ Contato"}, {"clir_limite_credito", "Limite"}});
    // References are keyed by number. "007" is looked up as 7, and text that is not a number as 0.
    PainelRef = std::make_unique<kv::PainelListaCliente>(DBGridCliR, EditRefNum, QStringLiteral("clircod"));
    PainelRef->Chave = [](const QString &texto) { return QVariant(texto.trimmed().toInt()); };
    // The type is stored as "C" for index 0 and "P" for index 1, with no selection saved as a null
    // value. When loading, any other stored value clears the selection (index -1).
    PainelRef->AdicionarCampo(
        RGRefTipo, QStringLiteral("clirtipo"),
        [this] {
            const int i = RGRefTipo->ItemIndex();
            return i < 0 ? QVariant() : QVariant(i == 0 ? QStringLiteral("C") : QStringLiteral("P"));
        },
        [this](const QVariant &v) {
            const QString t = v.toString();
            RGRefTipo->SetItemIndex(t == QLatin1String("C") ? 0 : t == QLatin1String("P") ? 1 : -1);
        });
    const std::pair<QWidget *, const char *> campos[] = {
        {EditRefLocal, "clirlocal"},          {EditRefFone, "clirfone"},
        {EditRefContato, "clircontato"},      {EditRefCel, "clircel"},
        {EditRefCliDesde, "clir_cli_desde"},  {EditRefMaiorCompra, "clir_maior_compra"},
        {EditRefUltCompra, "clir_ult_compra"}, {EditRefFormaPag, "clir_forma_pag"},
        {EditRefLimite, "clir_limite_credito"}, {EditRefMediaAtraso, "clir_media_atraso"},
        {EditRefEmail, "cliremail"},          {EditRefObs, "clir_obs"}};
    for (const auto &[controle, coluna] : campos)
        PainelRef->AdicionarCampo(controle, QString::fromLatin1(coluna));
    // Leaving the observation edit saves a reference.
    PainelRef->DefinirGravar(EditRefObs);
    PainelRef->AdicionarChecagem(EditRefNum, QStringLiteral("Informe o número da referência."));
    PainelRef->OnListaAlterada = [this] {
        if (PainelRef->Fonte())
            RecarregaLista(PainelRef->Fonte(), QStringLiteral("clircod"), QStringLiteral("clirtipo"));
    };
    // The sales module asks the form to show a reference row. Values are loaded only when the
    // panel exists, is not saving, no list reload is running and the dataset has rows.
    if (DMVen)
        DMVen->MostraReferenciaCliente = [this](TDataSet *ds) {
            // While a reference is stored the list moves under the panel.
            if (PainelRef && !PainelRef->Gravando() && !kv::RecarregandoLista && !ds->IsEmpty())
                PainelRef->CarregarValores();
        };

    // Bank references.
    g = grupo(refs, "GBBancarias", "Bancárias", 4, 208, 520, 200);
    EditBanCod = linha(g, "EditBanCod", "Banco", 8, 14, 50);
    EditBanDes = texto(g, "EditBanDes", 86, 29, 150, true);
    EditBanAg = linha(g, "EditBanAg", "Agência", 242, 14, 70);
    EditBanCC = linha(g, "EditBanCC", "Conta Corrente", 318, 14, 90);
    EditBanFone = linha(g, "EditBanFone", "Fone", 414, 14, 98);
    EditBanContato = linha(g, "EditBanContato", "Contato", 8, 54, 200);
    EditBanObs = linha(g, "EditBanObs", "Observação", 214, 54, 298);
    // Agency and account take at most 10 characters and the phone 15, and their keys pass through
    // TiraAcento.
    EditBanAg->SetMaxLength(10);
    EditBanCC->SetMaxLength(10);
    EditBanFone->SetMaxLength(15);
    for (TEdit *e : {EditBanAg, EditBanCC, EditBanFone})
        e->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
    // guardado picks which button list receives the search button. These lookups never get a "+"
    // button.
    auto lookupRef = [this](QWidget *pai, TEdit *codigo, TEdit *descricao, const char *nomeBotao,
                            kv::LookupCliente consulta, bool guardado) {
        TButton *pesquisa = botao(pai, QString::fromLatin1(nomeBotao), QStringLiteral("..."), codigo);
        const TProvedorSQL provedor = provedorCliente(consulta);
        auto *l = new TCriadorLookup(codigo, {descricao}, pesquisa, provedor);
        m_lookups.emplace_back(codigo, provedor);
        (guardado ? m_botoesGerenciais : m_botoesEdicao).push_back(pesquisa);
        return l;
    };
    // The bank search button goes to the editing list, not the guarded one.
    TCriadorLookup *banco =
        lookupRef(g, EditBanCod, EditBanDes, "bbBan", kv::LookupCliente::Banco, false);
    DBGridCliBan = grade(g, "DBGridCliBan", DMVen ? &DMVen->DsCliBan : nullptr, 8, 98, 504, 94,
                         {{"clibanbancod", "Banco"}, {"CliBanDes", "Descrição"}, {"clibanag", "Agência"},
                          {"clibancc", "Conta Corrente"}, {"clibanfone", "Fone"}, {"clibancontato", "Contato"}});
    PainelBan = std::make_unique<kv::PainelListaCliente>(DBGridCliBan, EditBanCod, QStringLiteral("clibanbancod"));
    PainelBan->DefinirLookup(banco);
    PainelBan->AdicionarLimpo(EditBanDes);
    // The bank panel copies these five edits to and from their columns. Leaving the observation
    // saves the row.
    const std::pair<TEdit *, const char *> bancarias[] = {{EditBanAg, "clibanag"},
                                                          {EditBanCC, "clibancc"},
                                                          {EditBanFone, "clibanfone"},
                                                          {EditBanContato, "clibancontato"},
                                                          {EditBanObs, "clibanobs"}};
    for (const auto &[controle, coluna] : bancarias)
        PainelBan->AdicionarCampo(controle, QString::fromLatin1(coluna));
    PainelBan->DefinirGravar(EditBanObs);
    PainelBan->AdicionarChecagem(EditBanCod, QStringLiteral("Informe o Banco."));
    // A bank row needs the bank, the agency and the account. Phone, contact and observation may
    // stay empty.
    PainelBan->AdicionarChecagem(EditBanAg, QStringLiteral("Informe a Agência."));
    PainelBan->AdicionarChecagem(EditBanCC, QStringLiteral("Informe a Conta Corrente."));

    // Credit protections: with the special right only.
    g = grupo(refs, "GBProtecoes", "Proteções ao Crédito", 528, 208, 348, 200);
    EditPCredCod = linha(g, "EditPCredCod", "Código", 8, 14, 50);
    EditPCredDes = texto(g, "EditPCredDes", 86, 29, 250, true);
    EditPCredObs = linha(g, "EditPCredObs", "Obs.", 8, 54, 328);
    // The protection note is limited to 254 characters.
    EditPCredObs->SetMaxLength(254);
    TCriadorLookup *protecao = lookupRef(
        g, EditPCredCod, EditPCredDes, "bbPCred", kv::LookupCliente::ProtecaoCredito, true);
    DBGridCliPCred = grade(g, "DBGridCliPCred", DMVen ? &DMVen->DsCliPCred : nullptr, 8, 98, 332, 94,
                           {{"clipcredpcredcod", "Código"}, {"CliPCredDes", "Descrição"}, {"clipcredobs", "Obs."}});
    PainelPCred =
        std::make_unique<kv::PainelListaCliente>(DBGridCliPCred, EditPCredCod, QStringLiteral("clipcredpcredcod"));
    PainelPCred->DefinirLookup(protecao);
    PainelPCred->AdicionarLimpo(EditPCredDes);
    PainelPCred->AdicionarCampo(EditPCredObs, QStringLiteral("clipcredobs"));
    // Leaving the note saves a protection row, and only its code is required.
    PainelPCred->DefinirGravar(EditPCredObs);
    PainelPCred->AdicionarChecagem(EditPCredCod, QStringLiteral("Informe o Código."));
}
