/*
 * Builds and runs the register screen for boleto configurations: the main query holds one Boleto
 * row by bolcod, shown through data-aware edits spread over the cedente, sacado, observation,
 * remittance/webservice, return and email tabs. A second query, QueryBolOcor, uses cached updates
 * to hold the return occurrences of the row's bank code (bolcodban). It is reopened after every
 * scroll and handed to kv::GravaBoleto after the main row posts. Occurrences are typed into a
 * group of unbound edits: leaving Carteira looks up an existing one, Enter in "Lanca Caixa" checks
 * and stores it, and leaving the group clears it. habilitaEdicao makes the file buttons, the
 * occurrence group, the grid and the memo editable only while the main query is in edit or insert.
 */
#include "finance/receivables/TFormBoleto.h"

#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "finance/receivables/ModeloBoleto.h"
#include "finance/receivables/RegrasBoleto.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <tuple>

// Global handle to the form; the destructor resets it to null only when it still points at the
// instance being destroyed.
TFormBoleto *FormBoleto = nullptr;

namespace {

// Shared by the city lookups built in cidade and by the refill in QueryBoletoAfterScroll; its two
// result columns fill the description box and the UF box, in that order.
const QString kMunicipioPorCodigo = QStringLiteral("select mundes,munufsigla from mun where muncod=:0");

// A data-aware edit with its label above it; texts that name files, keys or
// accounts keep the case they were typed in.
TDBEdit *campoRotulado(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *rotulo,
                       int x, int y, int largura, bool maiusculas = true)
{
    kv::RotuloEm(pai, rotulo, x, y);
    // The edit sits 16 pixels under its label: "Descrição" labelled at (120,10) gets its edit at
    // (120,26).
    TDBEdit *e = kv::EditDoCampo(pai, fonte, nome, coluna, x, y + 16, largura);
    if (!maiusculas)
        e->SetCharCase(ecNormal);
    return e;
}

// Unbound upper-case edit for the occurrence entry; these values reach QueryBolOcor only through
// EditLancaCaixaKeyDown or EditCarteiraExit, never through a data link.
TEdit *editRotulado(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura)
{
    kv::RotuloEm(pai, rotulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, largura, 22);
    e->SetCharCase(ecUpperCase);
    return e;
}

// Callers place it 4 pixels right of its edit, on the edit's row: DBEditLogo spans x 310 to 830 at
// y 422, so bbLogo goes to (834,422).
TSpeedButton *botaoArquivo(QWidget *pai, const char *nome, int x, int y)
{
    auto *b = new TSpeedButton(pai, QStringLiteral("..."));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, 28, 22);
    return b;
}

// The item at index i stores valores[i] in the column, so both lists must have the same length and
// order; one column per item keeps all options on a single row.
TDBRadioGroup *simNao(QWidget *pai, TDataSource *fonte, const char *nome, const QString &titulo,
                      const QStringList &itens, const QStringList &valores, const char *coluna, const QRect &area)
{
    auto *g = new TDBRadioGroup(pai, titulo);
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->SetValues(valores);
    g->SetColumns(int(itens.size()));
    g->setGeometry(area);
    g->SetDataSource(fonte);
    g->SetDataField(QString::fromLatin1(coluna));
    return g;
}

TTabSheet *aba(TPageControl *paginas, const char *nome, const QString &titulo)
{
    auto *t = new TTabSheet(paginas, titulo);
    t->SetName(QString::fromLatin1(nome));
    return t;
}

} // namespace

TFormBoleto::TFormBoleto(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormBoleto"));
    SetCaption(QStringLiteral("Configurações de Boletos"));
    resize(920, 640);
    PanelTitulo->SetCaption(QStringLiteral("CONFIGURAÇÕES DE BOLETOS [v24.10.03.01]"));

    // All columns of one configuration, selected by its code in parameter :0.
    QueryCadastro.SQL.SetText(QStringLiteral("select * from Boleto where bolcod= :0"));
    // The delete is keyed by the code as it was read, so it removes the stored row even if the
    // code field was changed in memory.
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from boleto where bolcod = :OLD_bolcod"));
    kv::CampoCadastro(QueryCadastro, QStringLiteral("bolcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("boldes"), ftString, 80, QStringLiteral("Descrição"), true);

    TDataSource *f = &DsCadastro;
    QWidget *g = GroupBoxCadastro;
    TabSheet2->SetCaption(QStringLiteral("Dados do Boleto"));
    // Only DBEditDescricao and DBEditBanco are kept as members; the other edits on this tab are
    // reached only by their names.
    DBEditDescricao = campoRotulado(g, f, "DBEditDescricao", "boldes", "Descrição", 120, 10, 330);
    DBEditBanco = campoRotulado(g, f, "DBEditBanco", "bolcodban", "Codigo do Banco ", 470, 10, 110);
    campoRotulado(g, f, "DBEditDesBanco", "boldesban", "Descrição do Banco ", 610, 10, 260);
    campoRotulado(g, f, "DBEditDiretorio", "boldiretorio", "Diretório", 120, 54, 330, false);
    campoRotulado(g, f, "DBEditCedente", "boldesced", "Nome", 470, 54, 400);
    campoRotulado(g, f, "DBEditAgencia", "bolagced", "Agência do Cedente", 120, 98, 130);
    campoRotulado(g, f, "DBEditDVAgencia", "boldvag", "DV da Agência", 280, 98, 90);
    campoRotulado(g, f, "DBEditConta", "bolccced", "Conta C. do Cedente", 400, 98, 140);
    campoRotulado(g, f, "DBEditDVConta", "boldvcc", "DV da Conta", 570, 98, 80);
    campoRotulado(g, f, "DBEditCarteiraBanco", "bolcart", "Carteira", 680, 98, 80);
    campoRotulado(g, f, "DBEditAgenciaCorr", "bolagcedcorr", "Agência do Cedente Corr.", 120, 142, 190);
    campoRotulado(g, f, "DBEditContaCorr", "bolcccedcorr", "Conta C. do Cedente Corr.", 340, 142, 200);
    campoRotulado(g, f, "DBEditDesAgencia", "bolagceddes", "Descrição da Agência", 570, 142, 300);
    campoRotulado(g, f, "DBEditDataContrato", "boldatacontrato", "Data. Contrato", 120, 186, 150);
    campoRotulado(g, f, "DBEditNumContrato", "bolnumcontrato", "Num. Contrato", 300, 186, 250);
    campoRotulado(g, f, "DBEditCedCNPJ", "bolcedcnpjcpf", "CNPJ", 580, 186, 170);
    campoRotulado(g, f, "DBEditEspecie", "bol_esp_doc", "Espécie", 780, 186, 70);
    // Builds the cedente city code, search button, description and UF boxes as one set; the sacado
    // tab uses the same builder with "Sac".
    cidade(g, "Ced", "bolcedmuncod", 120, 230, DBEditCedMun, bbCedMun, EditCedMunDes, EditCedMunUF);
    campoRotulado(g, f, "DBEditCedCEP", "bolcedcep", "CEP", 530, 230, 100);
    campoRotulado(g, f, "DBEditCedBairro", "bolcedbai", "Bairro", 660, 230, 210);
    campoRotulado(g, f, "DBEditCedRua", "bolcedrua", "Endereço", 120, 274, 400);
    campoRotulado(g, f, "DBEditJuros", "boljuros", "Juros %", 550, 274, 80);
    campoRotulado(g, f, "DBEditMulta", "bolmulta", "Multa %", 650, 274, 80);
    campoRotulado(g, f, "DBEditDiasProtesto", "boldiasprot", "Dias para Protesto", 750, 274, 120);
    campoRotulado(g, f, "DBEditConvenio", "bolconv", "Convênio", 120, 318, 160);
    campoRotulado(g, f, "DBEditDataBase", "boldbase", "Data Base", 310, 318, 120);
    campoRotulado(g, f, "DBEditNossoNumero", "bolnn", "Nosso Número", 460, 318, 160);
    campoRotulado(g, f, "DBEditNumArquivo", "bolnumarq", "Número do Arquivo", 650, 318, 150);
    campoRotulado(g, f, "DBEditSacador", "bolsacaval", "Sacador Avalista", 120, 362, 360);
    campoRotulado(g, f, "DBEditLocalPag", "bollocalpag", "Descricao do Local de Pagamento", 510, 362, 360);
    campoRotulado(g, f, "DBEditCodEmpresa", "bolcodigoempresa", "Cód. Empresa", 120, 406, 160);
    // The logo path keeps the case it was typed in and is filled from the file dialog behind
    // bbLogo.
    DBEditLogo = campoRotulado(g, f, "DBEditLogo", "bol_arq_logo", "LogoMarca", 310, 406, 520, false);
    bbLogo = botaoArquivo(g, "bbLogo", 834, 422);

    TabSacado = aba(PageControl2, "TabSacado", QStringLiteral("Sacado / Avalista"));
    campoRotulado(TabSacado, f, "DBEditSacNome", "bolsacnomeavalista", "Nome", 10, 10, 420);
    campoRotulado(TabSacado, f, "DBEditSacCNPJ", "bolsaccnpjcpf", "CNPJ", 460, 10, 180);
    cidade(TabSacado, "Sac", "bolsacmuncod", 10, 54, DBEditSacMun, bbSacMun, EditSacMunDes, EditSacMunUF);
    campoRotulado(TabSacado, f, "DBEditSacCEP", "bolsaccep", "CEP", 430, 54, 100);
    campoRotulado(TabSacado, f, "DBEditSacRua", "bolsacrua", "Endereço", 10, 98, 420);
    campoRotulado(TabSacado, f, "DBEditSacBairro", "bolsacbai", "Bairro", 460, 98, 250);

    TabObservacoes = aba(PageControl2, "TabObservacoes", QStringLiteral("Observações"));
    for (int i = 1; i <= 6; ++i)
        kv::EditDoCampo(TabObservacoes, f, QStringLiteral("DBEditLinha%1").arg(i).toLatin1().constData(),
                        QStringLiteral("bollin%1").arg(i).toLatin1().constData(), 10, 10 + 30 * (i - 1), 700);
    kv::MarcaDoCampo(TabObservacoes, f, "DBCheckMensPadrao", "bol_exibe_mens_padrao", "Exibe mensagens padrão", 10,
                     196);

    TabRemessa = aba(PageControl2, "TabRemessa", QStringLiteral("Configurações de Remessa"));
    auto *cnab240 = new TGroupBox(TabRemessa, QStringLiteral("Remessa (CNAB 240)"));
    cnab240->SetName(QStringLiteral("GroupCNAB240"));
    cnab240->setGeometry(10, 10, 430, 76);
    campoRotulado(cnab240, f, "DBEditModalidade", "bol_cnab_modalidade", "Modalidade", 10, 22, 90);
    campoRotulado(cnab240, f, "DBEditCadastramento", "bol_cnab_cadas_titulo_banco", "Cadastramento do Título no Banco",
                  130, 22, 80);
    auto *cnab400 = new TGroupBox(TabRemessa, QStringLiteral("Remessa (CNAB 400)"));
    cnab400->SetName(QStringLiteral("GroupCNAB400"));
    cnab400->setGeometry(450, 10, 440, 76);
    campoRotulado(cnab400, f, "DBEditOcorrenciaRemessa", "bol_cnab_ocorrencia", "Ocorrência", 10, 22, 90);
    campoRotulado(cnab400, f, "DBEditInstrucao1", "bol_cnab_instrucao_1", "Instrução 1", 130, 22, 90);
    campoRotulado(cnab400, f, "DBEditInstrucao2", "bol_cnab_instrucao_2", "Instrução 2", 250, 22, 90);
    auto *ws = new TGroupBox(TabRemessa, QStringLiteral("WebService"));
    ws->SetName(QStringLiteral("GroupWebService"));
    ws->setGeometry(10, 94, 880, 330);
    // These webservice credentials keep their typed case, because the helper only skips
    // upper-casing when its last argument is false.
    campoRotulado(ws, f, "DBEditClientId", "bolclientid", "Client ID", 10, 22, 400, false);
    campoRotulado(ws, f, "DBEditClientSecret", "bolclientsecret", "Client Secret", 440, 22, 400, false);
    campoRotulado(ws, f, "DBEditScope", "bolscope", "Scope", 10, 66, 400, false);
    campoRotulado(ws, f, "DBEditKeyUser", "bolkeyuser", "KeyUser", 440, 66, 400, false);
    DBEditDir = campoRotulado(ws, f, "DBEditDir", "boldir", "Dir. arquivo remessa", 10, 110, 370, false);
    bbDir = botaoArquivo(ws, "bbDir", 384, 126);
    DBEditCertificado =
        campoRotulado(ws, f, "DBEditCertificado", "boldircertificadoapi", "Dir. Certificado Api", 440, 110, 370, false);
    bbCertificado = botaoArquivo(ws, "bbCertificado", 814, 126);
    DBEditChavePrivada = campoRotulado(ws, f, "DBEditChavePrivada", "boldirchaveprivadaapi", "Dir. Chave Privada Api",
                                       10, 154, 370, false);
    bbChavePrivada = botaoArquivo(ws, "bbChavePrivada", 384, 170);
    DBEditChavePix = campoRotulado(ws, f, "DBEditChavePix", "bolchavepix", "Chave Pix", 440, 154, 370, false);
    bbChavePix = botaoArquivo(ws, "bbChavePix", 814, 170);
    campoRotulado(ws, f, "DBEditCodTransmissao", "bolagceddes", "Código de transmissão", 10, 198, 300);
    // Stores S or N in bolindicadorpix; the other two groups below store P/H and S/N in the same
    // way.
    rgIndicadorPix = simNao(ws, f, "rgIndicadorPix", QStringLiteral("Indicador Pix"),
                            {QStringLiteral("Sim"), QStringLiteral("Não")}, {QStringLiteral("S"), QStringLiteral("N")},
                            "bolindicadorpix", QRect(10, 250, 220, 50));
    rgAmbiente = simNao(ws, f, "rgAmbiente", QStringLiteral("Ambiente"),
                        {QStringLiteral("Produção"), QStringLiteral("Homologação")},
                        {QStringLiteral("P"), QStringLiteral("H")}, "bolambiente", QRect(250, 250, 300, 50));
    rgUsaWS = simNao(ws, f, "rgUsaWS", QStringLiteral("Usa WebService"), {QStringLiteral("Sim"), QStringLiteral("Não")},
                     {QStringLiteral("S"), QStringLiteral("N")}, "bolusaws", QRect(570, 250, 220, 50));

    TabRetorno = aba(PageControl2, "TabRetorno", QStringLiteral("Configurações de Retorno"));
    campoRotulado(TabRetorno, f, "DBEditDiasBaixa", "boldiasbaixa", "Dias para baixa (D + X)", 10, 6, 120);
    kv::MarcaDoCampo(TabRetorno, f, "DBCheckOcor09", "bolusaocor09", "Estorna documento com ocorrencia 09", 10, 52);
    kv::MarcaDoCampo(TabRetorno, f, "DBCheckJuros", "bollancajuros", "Lança juros", 340, 52);
    kv::MarcaDoCampo(TabRetorno, f, "DBCheckValorLiquido", "bollancvlliq", "Lança valor liquido", 480, 52);
    kv::MarcaDoCampo(TabRetorno, f, "DBCheckIOF", "bollancaiof", "Lança IOF", 680, 52);
    // Page control nested inside the return tab, holding the occurrence entry and its grid.
    auto *subPaginas = new TPageControl(TabRetorno);
    subPaginas->SetName(QStringLiteral("PageControlRetorno"));
    subPaginas->setGeometry(10, 80, 880, 380);
    TTabSheet *abaOcorrencias = aba(subPaginas, "TabOcorrencias", QStringLiteral("Ocorrências"));
    GroupOcorrencia = new TGroupBox(abaOcorrencias, QStringLiteral("Ocorrência"));
    GroupOcorrencia->SetName(QStringLiteral("GroupOcorrencia"));
    GroupOcorrencia->setGeometry(6, 6, 860, 112);
    // Each entry length is capped to match its column: occurrence and carteira take 2 characters,
    // description 250, baixa and lanca caixa 1, status 2.
    EditOcorrencia = editRotulado(GroupOcorrencia, "EditOcorrencia", "Ocorrencia", 10, 20, 80);
    EditOcorrencia->SetMaxLength(2);
    EditCarteira = editRotulado(GroupOcorrencia, "EditCarteira", "Carteira", 110, 20, 70);
    EditCarteira->SetMaxLength(2);
    EditOcorDescricao = editRotulado(GroupOcorrencia, "EditOcorDescricao", "Descrição", 200, 20, 270);
    EditOcorDescricao->SetMaxLength(250);
    EditCarteiraSistema = editRotulado(GroupOcorrencia, "EditCarteiraSistema", "Carteira Banco", 490, 20, 80);
    // Search button and description box for the system carteira; the lookup that links them is
    // created further down.
    bbCarteiraSistema = kv::BotaoBusca(GroupOcorrencia, "bbCarteiraSistema", 574, 36);
    EditCarteiraSistemaDes = kv::CaixaDescricao(GroupOcorrencia, "EditCarteiraSistemaDes", 602, 36, 248);
    EditBaixaDoc = editRotulado(GroupOcorrencia, "EditBaixaDoc", "Baixa Doc?", 10, 64, 80);
    EditBaixaDoc->SetMaxLength(1);
    EditSta = editRotulado(GroupOcorrencia, "EditSta", "Sta", 110, 64, 50);
    EditSta->SetMaxLength(2);
    EditLancaCaixa = editRotulado(GroupOcorrencia, "EditLancaCaixa", "Lanca Caixa?", 180, 64, 100);
    EditLancaCaixa->SetMaxLength(1);

    QueryBolOcor.SetName(QStringLiteral("QueryBolOcor"));
    QueryBolOcor.SetDatabase(vuzov);
    QueryBolOcor.SQL.SetText(QStringLiteral("select * from Boleto_ocorrencia where bo_ban_codigo =:0"));
    // Bank code 0 until the first scroll sets the real bank code.
    QueryBolOcor.Params[0].SetAsInteger(0);
    // Inserts, edits and deletes stay in the query's cache until kv::GravaBoleto handles them
    // after the main row posts.
    QueryBolOcor.SetCachedUpdates(true);
    QueryBolOcor.SetUpdateObject(&UsBolOcor);
    // First list is the columns written to boleto_ocorrencia; the second holds bank, occurrence
    // and carteira, the same trio the entry uses to find a row.
    kv::DefineAtualizacao(UsBolOcor, QStringLiteral("boleto_ocorrencia"),
                          {QStringLiteral("bo_ban_codigo"), QStringLiteral("bo_ocorrencia"),
                           QStringLiteral("bo_carteira"), QStringLiteral("bo_descricao"),
                           QStringLiteral("bo_lanc_caixa"), QStringLiteral("bo_baixa"), QStringLiteral("bo_sta"),
                           QStringLiteral("bo_carttavrin")},
                          {QStringLiteral("bo_ban_codigo"), QStringLiteral("bo_ocorrencia"),
                           QStringLiteral("bo_carteira")});
    // Display-only column, filled by OnCalcFields and never written back.
    QueryBolOcor.AddField(QStringLiteral("cart_descricao"), ftString, fkCalculated, 60);
    // Runs one carteiras query per row calculation; a null bo_carttavrin gives a null description
    // without querying.
    QueryBolOcor.OnCalcFields = [](TDataSet *ds) {
        const TField *carteira = ds->FieldByName(QStringLiteral("bo_carttavrin"));
        ds->FieldByName(QStringLiteral("cart_descricao"))
            ->SetValue(carteira->IsNull()
                           ? QVariant()
                           : RetornaValor(QStringLiteral("select cart_descricao from carteiras where cart_codigo=:0"),
                                          carteira->AsInteger()));
    };
    DsBolOcor.SetDataSet(&QueryBolOcor);
    // With AutoEdit off, typing in the grid does not put the query into edit, so rows change only
    // through the entry group.
    DsBolOcor.AutoEdit = false;
    DBGridOcor = kv::GradeEm(abaOcorrencias, "DBGridOcor", &DsBolOcor, 6, 124, 860, 216,
                             {{"bo_ocorrencia", "Ocorrência"},
                              {"bo_carteira", "Carteira"},
                              {"bo_descricao", "Descrição"},
                              {"bo_lanc_caixa", "Lanc Caixa"},
                              {"bo_baixa", "Baixa Doc"},
                              {"bo_sta", "Status"},
                              {"bo_carttavrin", "Carteira Tavrin"},
                              {"cart_descricao", "Descrição da Carteira"}});

    TabEmail = aba(PageControl2, "TabEmail", QStringLiteral("Configurações de Email"));
    campoRotulado(TabEmail, f, "DBEditHost", "bol_email_smtp", "Host", 10, 10, 400, false);
    campoRotulado(TabEmail, f, "DBEditPorta", "bol_email_porta_smtp", "Porta ", 440, 10, 80);
    campoRotulado(TabEmail, f, "DBEditUsuario", "bol_email_usuario", "Usuário", 10, 54, 400, false);
    // The SMTP password is masked with '*' on screen but still stored in the column as typed.
    campoRotulado(TabEmail, f, "DBEditSenha", "bol_email_senha", "Senha", 440, 54, 200, false)
        ->SetPasswordChar(QLatin1Char('*'));
    campoRotulado(TabEmail, f, "DBEditDe", "bol_email_nome", "De", 10, 98, 400, false);
    kv::MarcaDoCampo(TabEmail, f, "DBCheckSSL", "bol_email_usa_ssl", "SSL", 440, 118);
    kv::MarcaDoCampo(TabEmail, f, "DBCheckTLS", "bol_email_usa_aut", "TLS", 520, 118);
    campoRotulado(TabEmail, f, "DBEditAssunto", "bol_email_titulo", "Assunto", 10, 142, 630, false);
    kv::RotuloEm(TabEmail, "Mensagem", 10, 186);
    DBMemoEmail = new TDBMemo(TabEmail);
    DBMemoEmail->SetName(QStringLiteral("DBMemoEmail"));
    DBMemoEmail->setGeometry(10, 202, 630, 150);
    DBMemoEmail->SetDataSource(f);
    DBMemoEmail->SetDataField(QStringLiteral("bol_email_text"));

    // Links the system carteira code to its description box and search button through the
    // carteiras table.
    new TCriadorLookup(EditCarteiraSistema, {EditCarteiraSistemaDes}, bbCarteiraSistema,
                       TCriadorSQL(QStringLiteral("carteiras"), QStringLiteral("cart_codigo"),
                                   QStringLiteral("cart_descricao"))
                           .Provedor());

    // Handlers are chained so the base form's work runs first and the screen's extra steps follow.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    // Every state change re-runs habilitaEdicao, so entering or leaving edit toggles the
    // occurrence group and file buttons.
    DsCadastro.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        habilitaEdicao();
    };
    // Cancel returns the query to browse, so the edit controls are turned off again here as well.
    QueryCadastro.AfterCancel = [this](TDataSet *d) {
        QueryCadastroAfterCancel(d);
        habilitaEdicao();
    };
    // Scrolling reloads occurrences and city descriptions for the newly current row.
    QueryCadastro.AfterScroll = [this](TDataSet *d) { QueryBoletoAfterScroll(d); };
    QueryCadastro.AfterPost = [this](TDataSet *d) { QueryBoletoAfterPost(d); };
    QueryCadastro.OnNewRecord = [this](TDataSet *d) {
        QueryCadastroNewRecord(d);
        // A new configuration has no bank yet, and so no occurrences.
        QueryBolOcor.Close();
        // With a null parameter the comparison bo_ban_codigo = null matches nothing, so the grid
        // opens empty.
        QueryBolOcor.Params[0].Clear();
        QueryBolOcor.Open();
    };
    bbLogo->OnClick = [this](TObject *s) { bbLogoClick(s); };
    bbDir->OnClick = [this](TObject *) { EscolheArquivo(DBEditDir); };
    bbCertificado->OnClick = [this](TObject *) { EscolheArquivo(DBEditCertificado); };
    bbChavePrivada->OnClick = [this](TObject *) { EscolheArquivo(DBEditChavePrivada); };
    bbChavePix->OnClick = [this](TObject *) { EscolheArquivo(DBEditChavePix); };
    DBGridOcor->OnDblClick = [this](TObject *s) { DBGridOcorDblClick(s); };
    // Carteira's exit first checks for an existing occurrence and only then decides whether the
    // entry should be cleared.
    EditCarteira->OnExit = [this](TObject *s) {
        EditCarteiraExit(s);
        saiDoGrupo();
    };
    // Enter in this edit saves the whole entry.
    EditLancaCaixa->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { EditLancaCaixaKeyDown(s, k, shift); };
    // Letters only: S or N.
    EditLancaCaixa->OnKeyPress = [](TObject *, QChar &k) {
        // Backspace (8) and Enter (13) must pass as well, or the field could not be erased and
        // Enter would not reach the save.
        if (!k.isLetter() && k != QChar(8) && k != QChar(13))
            k = QChar();
    };
    // Carteira is missing from this list because its own exit handler already calls saiDoGrupo.
    for (TEdit *e : {EditOcorrencia, EditOcorDescricao, EditBaixaDoc, EditSta, EditCarteiraSistema, EditLancaCaixa})
        e->OnExit = [this](TObject *) { saiDoGrupo(); };
    // Sets the initial enabled state before any record is loaded.
    habilitaEdicao();
}

// The role text goes into every control name: "Ced" gives DBEditCedMun, bbCedMun, EditCedMunDes
// and EditCedMunUF, and the codigo, botao, descricao and uf member references are filled in place.
void TFormBoleto::cidade(QWidget *pai, const char *papel, const char *coluna, int x, int y, TDBEdit *&codigo,
                         TBitBtn *&botao, TEdit *&descricao, TEdit *&uf)
{
    const auto nome = [papel](const char *molde) { return QString::fromLatin1(molde).arg(QLatin1String(papel)).toLatin1(); };
    codigo = campoRotulado(pai, &DsCadastro, nome("DBEdit%1Mun").constData(), coluna, "Cidade", x, y, 90);
    // Code is 90 wide and capped at 9 characters; the other boxes follow at x+94, x+122 and x+346,
    // so x=120 puts the button at 214, the description at 242 and the UF at 466.
    codigo->SetMaxLength(9);
    botao = kv::BotaoBusca(pai, nome("bb%1Mun").constData(), x + 94, y + 16);
    descricao = kv::CaixaDescricao(pai, nome("Edit%1MunDes").constData(), x + 122, y + 16, 220);
    uf = kv::CaixaDescricao(pai, nome("Edit%1MunUF").constData(), x + 346, y + 16, 40);
    // The lookup fills description and UF from the code, and its search lists cities whose name
    // matches the typed text, ordered by name.
    new TCriadorLookup(
        codigo, {descricao, uf}, botao,
        ProvedorSQL(kMunicipioPorCodigo,
                    QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes")));
}

TFormBoleto::~TFormBoleto()
{
    if (FormBoleto == this)
        FormBoleto = nullptr;
}

// The model is bound to DsCadastro after the base creation, and the first tab is shown on every
// opening.
void TFormBoleto::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    Modelo = kv::CriaModelo<ModeloBoleto>(&DsCadastro);
    PageControl2->SetActivePageIndex(0);
}

void TFormBoleto::habilitaEdicao()
{
    // Both edit and insert count as editing; browse or a closed query disable everything below.
    const bool editando = QueryCadastro.State() == dsEdit || QueryCadastro.State() == dsInsert;
    bbLogo->SetEnabled(editando);
    bbCedMun->SetEnabled(editando);
    bbSacMun->SetEnabled(editando);
    // Disabling the group also blocks double-click loading in DBGridOcorDblClick, which checks it
    // first.
    GroupOcorrencia->SetEnabled(editando);
    DBGridOcor->SetReadOnly(!editando);
    DBMemoEmail->SetReadOnly(!editando);
}

// Runs the base scroll handling, reopens the occurrences for the row's bank code, then refills the
// cedente and sacado city boxes from their code columns.
void TFormBoleto::QueryBoletoAfterScroll(TDataSet *DataSet)
{
    QueryCadastroAfterScroll(DataSet);
    QueryBolOcor.Close();
    QueryBolOcor.Params[0].SetValue(DataSet->FieldByName(QStringLiteral("bolcodban"))->Value());
    QueryBolOcor.Open();
    for (const auto &[coluna, descricao, uf] : {std::tuple{"bolcedmuncod", EditCedMunDes, EditCedMunUF},
                                                 std::tuple{"bolsacmuncod", EditSacMunDes, EditSacMunUF}})
        PreencheControles(kMunicipioPorCodigo, DataSet->FieldByName(QString::fromLatin1(coluna))->Value(),
                          {descricao, uf});
}

// EstadoAntesDeGravar tells a first save from an update; GravaBoleto then writes the cached
// occurrences for that case.
void TFormBoleto::QueryBoletoAfterPost(TDataSet *DataSet)
{
    const bool novo = EstadoAntesDeGravar == dsInsert;
    kv::GravaBoleto(QueryCadastro, QueryBolOcor, novo, this);
    // Re-runs the scroll work so the occurrence grid and city boxes reflect what was just stored
    // before the model's after-save step.
    QueryBoletoAfterScroll(DataSet);
    Modelo->DepoisDeGravar(DataSet);
}

// Opens in the program folder with a BMP filter and accepts only an existing file.
void TFormBoleto::bbLogoClick(TObject *)
{
    QFileDialog dialogo(this, QStringLiteral("Selecione o Logo"), kv::PastaPrograma());
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setDefaultSuffix(QStringLiteral("bmp"));
    dialogo.setNameFilters({QStringLiteral("Arquivos BMP (*.bmp)"), QStringLiteral("Todos os Arquivos (*.*)")});
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    if (kv::execModal(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    // A file chosen while the query is browsing is dropped, because there is no edit buffer to put
    // the path in.
    if (QueryCadastro.State() == dsEdit || QueryCadastro.State() == dsInsert)
        QueryCadastro.FieldByName(QStringLiteral("bol_arq_logo"))->SetAsString(dialogo.selectedFiles().first());
}

// Used by the four "..." buttons of the webservice group; the dialog starts in the folder of the
// field's current path, or an empty path when the edit has no field.
void TFormBoleto::EscolheArquivo(TDBEdit *edit)
{
    TField *campo = edit->Field();
    QFileDialog dialogo(this, QStringLiteral("Selecione o diretório"),
                        campo ? QFileInfo(campo->AsString()).path() : QString(), QStringLiteral("*."));
    // AnyFile lets a name that does not exist yet be chosen as well as an existing one.
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    if (kv::execModal(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty() || !campo)
        return;
    // Like the logo, the path is stored only while the main query is in edit or insert.
    if (QueryCadastro.State() == dsEdit || QueryCadastro.State() == dsInsert)
        campo->SetAsString(dialogo.selectedFiles().first());
}

// Copies only the occurrence and carteira of the clicked row; the rest of the row reaches the
// entry through EditCarteiraExit once Carteira is left.
void TFormBoleto::DBGridOcorDblClick(TObject *)
{
    if (!GroupOcorrencia->Enabled() || QueryBolOcor.IsEmpty())
        return;
    EditOcorrencia->SetText(QueryBolOcor.FieldByName(QStringLiteral("bo_ocorrencia"))->AsString());
    EditCarteira->SetText(QueryBolOcor.FieldByName(QStringLiteral("bo_carteira"))->AsString());
}

// Works only when both keys are filled after trimming and QueryBolOcor can locate that pair;
// otherwise the typed entry is left untouched.
void TFormBoleto::EditCarteiraExit(TObject *)
{
    const QString ocorrencia = EditOcorrencia->Text().trimmed();
    const QString carteira = EditCarteira->Text().trimmed();
    if (ocorrencia.isEmpty() || carteira.isEmpty() || !kv::LocalizaOcorrencia(&QueryBolOcor, ocorrencia, carteira))
        return;
    // RegistroExistente asks what to do with the found row; "mrAlterar" loads it for editing and
    // "mrExcluir" deletes it.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        const auto valor = [this](const char *nome) {
            return QueryBolOcor.FieldByName(QString::fromLatin1(nome))->AsString();
        };
        EditOcorDescricao->SetText(valor("bo_descricao"));
        EditLancaCaixa->SetText(valor("bo_lanc_caixa"));
        EditBaixaDoc->SetText(valor("bo_baixa"));
        EditSta->SetText(valor("bo_sta"));
        EditCarteiraSistema->SetText(valor("bo_carttavrin"));
        // The description box is filled with the same carteiras query the calculated column uses,
        // from the row's bo_carttavrin.
        EditCarteiraSistemaDes->SetText(
            RetornaValor(QStringLiteral("select cart_descricao from carteiras where cart_codigo=:0"),
                         QueryBolOcor.FieldByName(QStringLiteral("bo_carttavrin"))->AsInteger())
                .toString());
        // Focus goes back to the first entry box inside the group, so the following saiDoGrupo
        // call keeps the loaded values.
        EditOcorrencia->SetFocus();
        return;
    }
    if (escolha == QLatin1String("mrExcluir"))
        QueryBolOcor.Delete();
    LimpaOcorrencia();
}

void TFormBoleto::EditLancaCaixaKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key != VK_RETURN)
        return;
    // Enter stores here instead of moving to the next control.
    Key = 0;
    // Every value is trimmed; baixa, status and lanca caixa are also upper-cased so their checks
    // and stored values do not depend on the typed case.
    kv::OcorrenciaDigitada o{EditOcorrencia->Text().trimmed(),      EditCarteira->Text().trimmed(),
                             EditOcorDescricao->Text().trimmed(),   EditCarteiraSistema->Text().trimmed(),
                             EditBaixaDoc->Text().trimmed().toUpper(), EditSta->Text().trimmed().toUpper(),
                             EditLancaCaixa->Text().trimmed().toUpper()};
    // A refusal carries a message and the field at fault; the message is shown and focus moves to
    // that edit through editDe, and nothing is stored.
    if (const auto recusa = kv::ConfereOcorrencia(o)) {
        Mensagem(recusa->mensagem, 4);
        editDe(recusa->campo)->SetFocus();
        return;
    }
    // EditSta is set to o.status before the entry is stored and cleared.
    EditSta->SetText(o.status);
    // The occurrence is stored under the bank code of the configuration on screen, then the entry
    // is cleared for the next one.
    kv::GuardaOcorrencia(&QueryBolOcor, QueryCadastro.FieldByName(QStringLiteral("bolcodban"))->AsInteger(), o);
    LimpaOcorrencia();
}

// Maps a refused field to its edit; LancaCaixa and any value the switch does not list fall through
// to EditLancaCaixa.
TEdit *TFormBoleto::editDe(kv::CampoOcorrencia campo) const
{
    switch (campo) {
    case kv::CampoOcorrencia::Ocorrencia:
        return EditOcorrencia;
    case kv::CampoOcorrencia::Carteira:
        return EditCarteira;
    case kv::CampoOcorrencia::Descricao:
        return EditOcorDescricao;
    case kv::CampoOcorrencia::CarteiraSistema:
        return EditCarteiraSistema;
    case kv::CampoOcorrencia::Baixa:
        return EditBaixaDoc;
    case kv::CampoOcorrencia::Status:
        return EditSta;
    case kv::CampoOcorrencia::LancaCaixa:
        break;
    }
    return EditLancaCaixa;
}

// Clears all eight entry boxes, including the read-only carteira description.
void TFormBoleto::LimpaOcorrencia()
{
    for (TEdit *e : {EditOcorrencia, EditCarteira, EditOcorDescricao, EditCarteiraSistema, EditCarteiraSistemaDes,
                     EditBaixaDoc, EditSta, EditLancaCaixa})
        e->Clear();
}

void TFormBoleto::saiDoGrupo()
{
    // The focus went to a control of this screen outside the entry.
    QWidget *novo = QApplication::focusWidget();
    // The entry is kept when focus moves between its own edits, to another window or to nothing;
    // it is cleared, for example, when the user clicks the grid or a tab of this form.
    if (novo && novo->window() == this && !GroupOcorrencia->isAncestorOf(novo))
        LimpaOcorrencia();
}
