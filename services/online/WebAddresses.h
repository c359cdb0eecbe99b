#pragma once

// Every address of the maker's web site that the program opens or queries, in
// one place. The site lives under the reserved ".example" name until the real
// domain is configured for a release build, so nothing in development or in
// the tests can reach a real server by accident.
namespace WebAddresses
{
// The maker's home page.
inline constexpr const char* makerSite = "https://www.sablemoorlabs.example/";

// The product's page: the toolbar's product-page button and the update notice open it.
inline constexpr const char* productPage = "https://www.sablemoorlabs.example/products/kvl-brackwater/";

// The version endpoint of the update check; the query parameter "p" names the product.
inline constexpr const char* versionQuery = "https://www.sablemoorlabs.example/api/version.php";

// The maker's pages on the social networks (settings page).
inline constexpr const char* makerFacebook = "https://www.sablemoorlabs.example/follow/facebook/";
inline constexpr const char* makerTwitter = "https://www.sablemoorlabs.example/follow/twitter/";

// The product's manual on the documentation site and the bug-report form (settings page).
inline constexpr const char* productManual = "https://docs.sablemoorlabs.example/kvl-brackwater-manual/";
inline constexpr const char* bugReport = "https://www.sablemoorlabs.example/fill-a-bug-report/";

// The support mailbox (settings page); the subject names the product.
inline constexpr const char* supportMailbox = "support@sablemoorlabs.example";
} // namespace WebAddresses
