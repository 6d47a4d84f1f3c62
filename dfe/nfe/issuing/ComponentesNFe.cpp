/*
 * Holds the setup shared by the NF-e and DANFE components. It locates the program's INI file,
 * reads whole numbers from it and turns the INI's zero-based codes into print type, emission type
 * and environment through the fiscal conversion routines. AjustaComponentes fixes the signing,
 * web-service and DANFE settings and then links the DANFE to the NF-e component. DadosEmpresaDANFE
 * loads the company's site and e-mail from the database, together with the PDF folder and the
 * logo.
 */
#include "dfe/nfe/issuing/ComponentesNFe.h"

#include "core/PastaPrograma.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/Sessao.h"

#include "platform/util/ArquivoIni.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QVariantList>

namespace kv::nfe {

QString ArquivoIniPrograma()
{
    // completeBaseName drops only the last suffix, so a program named "caixa.bin" gives
    // "caixa.ini" beside it in the program folder.
    return kv::PastaPrograma() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
           + QStringLiteral(".ini");
}

int InteiroIni(const kv::ArquivoIni &ini, const QString &secao, const QString &chave)
{
    return StrToInt(ini.ReadString(secao, chave, QStringLiteral("0")));
}

TRURoTipoImpressao TipoImpressaoIni(int valor, bool &ok)
{
    // Adds one because the INI holds each code minus one, so 0 becomes "1"; widening to qint64
    // first keeps INT_MAX + 1 from overflowing an int.
    return dfStrToTpImp(ok, QString::number(qint64(valor) + 1));
}

TRURoTipoEmissao FormaEmissaoIni(int valor, bool &ok)
{
    return dfStrToTpEmis(ok, QString::number(qint64(valor) + 1));
}

TRURoTipoAmbiente AmbienteIni(int valor, bool &ok)
{
    return dfStrToTpAmb(ok, QString::number(qint64(valor) + 1));
}

void AjustaComponentes(TRURoNFe &nfe, TRURoNFeDANFeRL &danfe)
{
    TConfiguracoes *conf = nfe.Configuracoes();
    // The Windows build chose its certificate, transport and signing
    // libraries at run time; here OpenSSL holds the certificate, the one
    // HTTPS client stands in for the SOAP transport and libxml2 signs, so the
    // notes can be signed at all.
    conf->Geral()->SetSSLCryptLib(cryOpenSSL);
    conf->Geral()->SetSSLHttpLib(httpIndy);
    conf->Geral()->SetSSLXmlSignLib(xsLibXml2);
    conf->Geral()->SetFormatoAlerta(TGeralConf::FormatoAlertaPadrao);
    conf->WebServices()->SetUF(QStringLiteral("SP"));
    conf->WebServices()->AguardarConsultaRet = 0;
    conf->WebServices()->QuebradeLinha = QStringLiteral("|");
    conf->RespTec()->IdCSRT = 0;

    danfe.SetMargemSuperior(0.7);
    danfe.SetMargemInferior(0.7);
    danfe.SetMargemEsquerda(0.7);
    danfe.SetMargemDireita(0.7);
    TExpandeLogoMarcaConfig *logo = danfe.ExpandeLogoMarcaConfig();
    logo->Altura = 0;
    logo->Esquerda = 0;
    logo->Topo = 0;
    logo->Largura = 0;
    logo->Dimensionar = false;
    logo->Esticar = true;
    TCasasDecimais *casas = danfe.CasasDecimais();
    // Quantity, unit value and rate each get two decimals, shown with the ",0.00" mask.
    casas->Formato = tdetInteger;
    casas->SetqCom(2);
    casas->MaskqCom = QStringLiteral(",0.00");
    casas->SetvUnCom(2);
    casas->MaskvUnCom = QStringLiteral(",0.00");
    casas->SetAliquota(2);
    casas->MaskAliquota = QStringLiteral(",0.00");
    danfe.ExibeCampoFatura = false;
    danfe.SetRURoNFe(&nfe);
}

void DadosEmpresaDANFE(TRURoNFeDANFeRL &danfe, const QString &pastaPDF, const QString &logo)
{
    // The company code binds to :0. QList::value gives an empty QVariant for a missing entry, so
    // when no row comes back the site and e-mail are set to empty strings.
    const QVariantList empresa =
        RetornaValor(QStringLiteral("select parwww,paremail from par where parcod =:0"), CodigoEmpresa).toList();
    danfe.Site = empresa.value(0).toString();
    danfe.Email = empresa.value(1).toString();
    danfe.SetPathPDF(pastaPDF);
    danfe.Logo = logo;
}

} // namespace kv::nfe
