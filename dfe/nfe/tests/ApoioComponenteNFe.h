#pragma once
// An NF-e component for the tests: its files in a temporary folder, the
// official schemas, and a services table of the test's own written there.

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TRURoNFe.h"

#include <QTemporaryDir>

#include <memory>

namespace nfeteste {

class ComponenteDeTeste
{
public:
    // An empty table leaves the built-in one in use.
    explicit ComponenteDeTeste(const QString &tabelaServicos = QString())
    {
        TConfiguracoesNFe *conf = nfe.GetConfiguracoes();
        conf->Arquivos()->SetPathSalvar(pasta.path());
        conf->Arquivos()->SetPathSchemas(pastaSchemas());
        conf->GetArquivos()->PathNFe = pasta.path() + QStringLiteral("/nfe");
        if (!tabelaServicos.isEmpty()) {
            const QString arquivo = pasta.path() + QStringLiteral("/servicos.ini");
            QFile f(arquivo);
            f.open(QIODevice::WriteOnly);
            f.write(tabelaServicos.toUtf8());
            f.close();
            conf->Arquivos()->SetIniServicos(arquivo);
        } else {
            conf->Arquivos()->SetIniServicos(pasta.path() + QStringLiteral("/nenhum.ini"));
        }
    }

    TConfiguracoesNFe *conf() { return nfe.GetConfiguracoes(); }

    QTemporaryDir pasta;
    TRURoNFe nfe;
};

} // namespace nfeteste
